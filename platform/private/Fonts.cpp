#include "Fonts.h"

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
