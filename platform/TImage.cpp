#include "TImage.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

#include "private/TPicture_p.h"

namespace {

QLabel* makeImage()
{
    auto* l = new QLabel;
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setMargin(0);
    return l;
}

}  // namespace

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner, makeImage()), Picture(std::make_unique<TPicture>())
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
    Widget()->setAccessibleName(QString::fromStdString(name));  // a picture has no text to read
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
