#include "Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

void InstallFontSubstitutions()
{
    // The proportional Japanese gothic face the labels were designed with, and the faces that
    // stand in for it, best first. fontconfig knows none of these aliases by itself.
    const QStringList gothic = {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral("System"), gothic);
}

QFont ToQFont(const TFont& font)
{
    QFont q(QString::fromStdString(font.Name()));
    q.setPixelSize(std::max(font.Height(), 1));
    q.setWeight(font.Bold() ? QFont::Bold : QFont::Normal);
    return q;
}

DrawnFont ToDrawnFont(const TFont& font)
{
    DrawnFont drawn{ToQFont(font)};
    if (!font.Bold())
        return drawn;
    const QString family = QFontInfo(drawn.Font).family();
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::Bold)
            return drawn;
    // Qt's FreeType engine thickens a face without bold only below 64 device pixels, which
    // would leave the 64-pixel clock regular and make its weight depend on the screen's scale.
    // Thicken it ourselves at every size instead, as the engine does: by a 24th of the em.
    drawn.Emboldening = drawn.Font.pixelSize() / 24.0;
    drawn.Font.setWeight(QFont::Normal);
    drawn.Font.setLetterSpacing(QFont::AbsoluteSpacing, drawn.Emboldening);
    return drawn;
}
