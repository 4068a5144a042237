#pragma once

#include "CardMenuRows.h"
#include "DropItem.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QuickReplyEditor;

// The quick reply's format bar: what its toggles and labels show of the formatting at the selection,
// the rows of its menus, and the formatting commands each control runs on the reply's editor.
class FormatBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its reply card")
    Q_PROPERTY(bool bold READ bold NOTIFY changed)
    Q_PROPERTY(bool italic READ italic NOTIFY changed)
    Q_PROPERTY(bool underline READ underline NOTIFY changed)
    Q_PROPERTY(bool strike READ strike NOTIFY changed)
    // "System", "Serif" or "Monospaced".
    Q_PROPERTY(QString familyTitle READ familyTitle NOTIFY changed)
    Q_PROPERTY(QString alignmentSymbol READ alignmentSymbol NOTIFY changed)

public:
    enum class Menu { colour, highlight, font, size, alignment, more };

    // `extraMenu` gives the More menu's last row, or none; asked each time the menu opens.
    FormatBarModel(QuickReplyEditor &editor, std::function<std::optional<DropItem>()> extraMenu,
                   QObject *parent = nullptr);

    bool bold() const;
    bool italic() const;
    bool underline() const;
    bool strike() const;
    QString familyTitle() const;
    QString alignmentSymbol() const;

    QList<DropItem> rows(Menu menu);
    // The rows of "colour", "highlight", "font", "size", "alignment" or "more" for the kit's DropMenu.
    Q_INVOKABLE QVariantList rows(const QString &menu);
    // Runs the row at `path` of what `menu` showed last.
    Q_INVOKABLE void choose(const QString &menu, const QList<int> &path);

    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void toggleItalic();
    Q_INVOKABLE void toggleUnderline();
    Q_INVOKABLE void toggleStrike();
    Q_INVOKABLE void bulletList();
    Q_INVOKABLE void numberedList();
    // The answers of the link and picture prompts: false when the address or the picture is refused;
    // a refused address beeps.
    Q_INVOKABLE bool addLink(const QString &typed);
    Q_INVOKABLE bool insertPicture(const QUrl &file);

    // The desktop's bell by default.
    std::function<void()> beep;

signals:
    void changed();
    // "Add Link" and "Insert Picture…" ask the user first.
    void linkWanted();
    void pictureWanted();

private:
    QuickReplyEditor &m_editor;
    std::function<std::optional<DropItem>()> m_extraMenu;
    QHash<QString, CardMenuRows> m_menus;
};
