#pragma once

#include "ComposerEditor.h"

#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

// The composer's Format menu and the body's formatting keys. Each row runs one formatting command
// on the body; Add Link and Insert Picture first ask (a sheet, a file dialog) and act on the answer
// at the selection they were asked for, which follows the edits made meanwhile. An answer that
// finds the body gone, read-only or replaced does nothing.
class FormatMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerEditor *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(bool askingLink READ askingLink NOTIFY askingChanged)
    Q_PROPERTY(bool askingPicture READ askingPicture NOTIFY askingChanged)
    // The picture dialog's one filter: every image format the body can show.
    Q_PROPERTY(QStringList pictureFilters READ pictureFilters CONSTANT)

public:
    explicit FormatMenu(QObject *parent = nullptr);

    ComposerEditor *editor() const { return m_editor; }
    void setEditor(ComposerEditor *editor);
    bool askingLink() const { return m_linkTarget.has_value(); }
    bool askingPicture() const { return m_pictureTarget.has_value(); }
    static QStringList pictureFilters();

    // The menu's rows as maps in DropItemScript's form, built each time the menu opens; an action
    // row carries `command`, the number `run` takes.
    Q_INVOKABLE QVariantList rows();
    Q_INVOKABLE void run(int command);

    // The four format keys, wherever the window's focus is: B, I, U and K with Ctrl alone. True when
    // `key` is one of them; with `claim` nothing runs.
    Q_INVOKABLE bool formatKey(int key, int modifiers, bool claim);

    // "Add Link…": asks for the address; the answer comes through answerLink.
    Q_INVOKABLE void askLink();
    Q_INVOKABLE void answerLink(bool add, const QString &typed);
    // "Insert Picture…": asks for an image file; an empty URL is a cancelled dialog.
    Q_INVOKABLE void askPicture();
    Q_INVOKABLE void answerPicture(const QUrl &file);

    // Sounds when an address is refused; the desktop's bell unless a test sets another.
    std::function<void()> beep;

signals:
    void editorChanged();
    void askingChanged();
    // A command ran: the keyboard goes back to the body.
    void ran();

private:
    // The body's selection as a cursor that follows later edits; none without a body.
    std::optional<QTextCursor> target() const;
    // Runs `change` on the body at `target`, if the body is still the one it was taken from and may change.
    void runAt(const QTextCursor &target, const std::function<void(TextView &)> &change);

    QPointer<ComposerEditor> m_editor;
    std::vector<std::function<void()>> m_commands;
    std::optional<QTextCursor> m_linkTarget;
    std::optional<QTextCursor> m_pictureTarget;
};
