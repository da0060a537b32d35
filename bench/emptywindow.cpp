// The bench's reference window: an empty Qt 6 Widgets top-level of porukari's size with a title
// and nothing else, so that start-up time and memory can be set against what Qt itself costs.
// With --label it also shows one line of bold text in a 64-pixel face, the least any clock
// window pays for its fonts (fontconfig's set-up, the font database, one face loaded).
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty window"));
    window.resize(376, 155);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        auto* label = new QLabel(QStringLiteral("12:00:00"), &window);
        QFont font = label->font();
        font.setPixelSize(64);
        font.setBold(true);
        label->setFont(font);
        label->move(136, 64);
    }
    window.show();
    return app.exec();
}
