#include "KitFonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace KitFonts {

namespace {

// Moves `item` and what it holds from the face `from` to the face of `to`; a text that chose a face
// of its own (monospace, a serif) keeps it, and its size and weight stay its own.
void reface(QQuickItem *item, const QString &from, const QFont &to)
{
    const QVariant value = item->property("font");
    if (value.metaType() == QMetaType::fromType<QFont>()) {
        QFont font = value.value<QFont>();
        if (font.family() == from) {
            font.setFamilies(to.families());
            item->setProperty("font", font);
        }
    }
    for (QQuickItem *child : item->childItems())
        reface(child, from, to);
}

} // namespace

QString interfaceFamily()
{
    return u"Inter"_qs;
}

QString roundedFamily()
{
    return u"Quicksand"_qs;
}

void setRounded(bool rounded)
{
    // The face the application had before the setting first applied, whichever that was.
    static const QFont standard = QGuiApplication::font();
    QFont font = standard;
    if (rounded) {
        font.setFamilies({roundedFamily()});
        QFont::insertSubstitution(roundedFamily(), u"Noto Color Emoji"_qs);
    }
    const QFont before = QGuiApplication::font();
    if (font == before)
        return;
    QGuiApplication::setFont(font);
    // Text takes the application font only when it is made: what is on screen changes face here.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            reface(quick->contentItem(), before.family(), font);
    }
}

void install()
{
    // Without the substitution, emoji come from Noto Sans Symbols2 as monochrome outlines and skin
    // tones draw as separate squares.
    for (const QString &family : {interfaceFamily(), u"Noto Sans"_qs, u"Sans Serif"_qs})
        QFont::insertSubstitution(family, u"Noto Color Emoji"_qs);
    QFont font(interfaceFamily());
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

} // namespace KitFonts
