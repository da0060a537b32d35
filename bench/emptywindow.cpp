// The bench's reference window: an empty Qt 6 Widgets top-level of porukari's size with a title
// and nothing else, so that start-up time and memory can be set against what Qt itself costs.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty window"));
    window.resize(376, 155);
    window.show();
    return app.exec();
}
