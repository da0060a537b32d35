#include "TImage.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

#include "private/TPicture_p.h"

namespace {

// The picture's widget. Assistive technology knows it by the component's name, a picture
// having no text to read. The name is handed over when the widget shows: handing it to a
// widget not yet shown would bring up the accessibility bridge before the window maps.
class PictureView final : public QLabel {
public:
    PictureView()
    {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setMargin(0);
    }

    void SetName(const QString& name)
    {
        name_ = name;
        if (isVisible())
            setAccessibleName(name_);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        setAccessibleName(name_);
        QLabel::showEvent(e);
    }

private:
    QString name_;
};

}  // namespace

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner, new PictureView), Picture(std::make_unique<TPicture>())
{
    Picture->OnChange = [this] { pictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetAutoSize(bool on)
{
    autoSize_ = on;
    fitPicture();
}

void TImage::fitPicture()
{
    if (autoSize_ && Picture->Width() > 0 && Picture->Height() > 0)
        SetBounds(Left(), Top(), Picture->Width(), Picture->Height());
}

void TImage::pictureChanged()
{
    auto* l = static_cast<QLabel*>(Widget());
    fitPicture();
    if (Picture->Empty()) {
        // The area keeps its size and shows the window behind it. A clear pixel rather than
        // no pixmap at all keeps it a picture, not a label, for assistive technology.
        QPixmap nothing(1, 1);
        nothing.fill(Qt::transparent);
        l->setPixmap(nothing);
    } else {
        l->setPixmap(QPixmap::fromImage(PictureImage(*Picture)));
    }
}

void TImage::SetName(const String& name)
{
    TControl::SetName(name);
    static_cast<PictureView*>(Widget())->SetName(QString::fromStdString(name));
}

bool TImage::SetProperty(const String& property, const String& value)
{
    if (property == "AutoSize") {
        SetAutoSize(value == "True");
    } else if (property == "Picture.Resource") {
        QFile file(QStringLiteral(":/") + QString::fromStdString(value));
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError("no picture " + value + " in the program");
        const QByteArray bytes = file.readAll();
        Picture->LoadFromData(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } else {
        return TControl::SetProperty(property, value);
    }
    return true;
}
