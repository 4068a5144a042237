#include "FormatBarModel.h"
#include "QuickReplyEditor.h"
#include "TextFormat.h"
#include "TextView.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// The quick reply's editor over a real TextEdit, without a window: the text kept in step with its host,
// the height it asks for, the formatting it publishes, the keys it hands over, and the format bar's rows.
class tst_QuickReplyEditor : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_edit;
    // The host's side: its text and how often the editor wrote it.
    QString m_host;
    int m_writes = 0;
    std::unique_ptr<QuickReplyEditor> m_editor;

    QTextDocument &document() { return *m_edit->property("textDocument").value<QQuickTextDocument *>()->textDocument(); }
    // A TextEdit as the reply card lays it out, attached to a new editor.
    void make(const QString &host)
    {
        m_host = host;
        m_writes = 0;
        m_editor = std::make_unique<QuickReplyEditor>([this] { return m_host; },
                                                      [this](const QString &text) {
                                                          m_host = text;
                                                          ++m_writes;
                                                      });
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nTextEdit { width: 320; textFormat: TextEdit.RichText; wrapMode: TextEdit.Wrap;"
                          " font.pointSize: 10.125 }",
                          QUrl());
        m_edit.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_edit, qPrintable(component.errorString()));
        m_editor->attach(m_edit->property("textDocument").value<QQuickTextDocument *>());
    }
    // What typing does to the edit's document: one edit at the caret.
    void typeAt(int position, const QString &text)
    {
        QTextCursor cursor(&document());
        cursor.setPosition(position);
        cursor.insertText(text);
        m_editor->select(cursor.position(), cursor.position());
    }
    void host(const QString &text)
    {
        m_host = text;
        m_editor->hostChanged();
    }

private slots:
    void cleanup()
    {
        m_editor.reset();
        m_edit.reset();
    }

    // The host's starting text goes in without an undo step and without coming back.
    void startingTextIsSilent()
    {
        make(u"Thanks!"_qs);
        QCOMPARE(document().toPlainText(), u"Thanks!"_qs);
        QCOMPARE(m_writes, 0);
        QVERIFY(!document().isUndoAvailable());
    }

    // One write per keystroke; the host's echo of it leaves the edit, its caret and its undo alone.
    void typingWritesOnce()
    {
        make(QString());
        typeAt(0, u"a"_qs);
        QCOMPARE(m_writes, 1);
        QCOMPARE(m_host, u"a"_qs);
        QSignalSpy notices(&document(), &QTextDocument::contentsChanged);
        m_editor->hostChanged();
        QCOMPARE(notices.size(), 0);
        QCOMPARE(m_writes, 1);
        // Formatting changes no text: nothing is written.
        m_editor->select(0, 1);
        m_editor->apply([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::bold); });
        QCOMPARE(m_writes, 1);
    }

    // A text from the host replaces the content as one undoable edit and puts the caret at its end;
    // the same text in another normal form replaces nothing.
    void hostReplaces()
    {
        make(u"Draft"_qs);
        QSignalSpy moved(m_editor.get(), &QuickReplyEditor::selectionMoved);
        QSignalSpy notices(&document(), &QTextDocument::contentsChanged);
        host(u"Line one\nLine two"_qs);
        QCOMPARE(document().toPlainText(), u"Line one\nLine two"_qs);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(m_writes, 0);
        QCOMPARE(m_editor->selectionStart(), 17);
        QCOMPARE(moved.size(), 1);
        host(u"Cafe\u0301"_qs);
        QCOMPARE(notices.size(), 2);
        host(u"Caf\u00e9"_qs);
        QCOMPARE(notices.size(), 2);
        QCOMPARE(document().toPlainText(), u"Cafe\u0301"_qs);
        document().undo();
        QCOMPARE(document().toPlainText(), u"Line one\nLine two"_qs);
        document().undo();
        QCOMPARE(document().toPlainText(), u"Draft"_qs);
    }

    // After sending the host clears the text: caret at 0, the height back at its minimum.
    void hostClears()
    {
        make(QString(40, u'\n'));
        QCOMPARE(m_editor->height(), QuickReplyEditor::maxHeight);
        QSignalSpy height(m_editor.get(), &QuickReplyEditor::heightChanged);
        host(QString());
        QCOMPARE(document().toPlainText(), QString());
        QCOMPARE(m_editor->selectionStart(), 0);
        QCOMPARE(m_editor->height(), QuickReplyEditor::minHeight);
        QCOMPARE(height.size(), 1);
    }

    // The published height: content plus 8, within 72 and 200, moved only by more than half a point.
    void height_data()
    {
        QTest::addColumn<qreal>("before");
        QTest::addColumn<qreal>("used");
        QTest::addColumn<qreal>("after");
        QTest::newRow("0.4 point away stays") << 100.0 << 92.4 << 100.0;
        QTest::newRow("0.6 point away moves") << 100.0 << 92.6 << 100.6;
        QTest::newRow("one short line") << 100.0 << 17.0 << 72.0;
        QTest::newRow("300 points") << 100.0 << 300.0 << 200.0;
    }
    void height()
    {
        QFETCH(qreal, before);
        QFETCH(qreal, used);
        QFETCH(qreal, after);
        make(QString());
        m_editor->settle(before - 8);
        QCOMPARE(m_editor->height(), before);
        QSignalSpy changed(m_editor.get(), &QuickReplyEditor::heightChanged);
        m_editor->settle(used);
        QCOMPARE(m_editor->height(), after);
        QCOMPARE(changed.size(), after == before ? 0 : 1);
    }

    // The state notifies only when the formatting at the selection changes.
    void stateNotifiesOnChange()
    {
        make(QString());
        typeAt(0, u"plain "_qs);
        m_editor->apply([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::bold); });
        QVERIFY(m_editor->type(u"bold"_qs));
        QVERIFY(m_editor->state().bold);
        QSignalSpy changed(m_editor.get(), &QuickReplyEditor::stateChanged);
        m_editor->select(3, 3);
        QVERIFY(!m_editor->state().bold);
        QCOMPARE(changed.size(), 1);
        m_editor->select(2, 2);
        QCOMPARE(changed.size(), 1);
        m_editor->select(10, 10);
        QVERIFY(m_editor->state().bold);
        QCOMPARE(changed.size(), 2);
    }

    // Return reaches the host only without Shift, Control, Alt or Meta; the keypad flag does not count.
    void returnKey_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("hostAnswers");
        QTest::addColumn<bool>("asked");
        QTest::newRow("plain, host sends") << int(Qt::NoModifier) << true << true;
        QTest::newRow("plain, host declines") << int(Qt::NoModifier) << false << true;
        QTest::newRow("keypad Enter") << int(Qt::KeypadModifier) << true << true;
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << true << false;
        QTest::newRow("Control") << int(Qt::ControlModifier) << true << false;
        QTest::newRow("Alt") << int(Qt::AltModifier) << true << false;
        QTest::newRow("Meta") << int(Qt::MetaModifier) << true << false;
    }
    void returnKey()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, hostAnswers);
        QFETCH(bool, asked);
        make(QString());
        int calls = 0;
        m_editor->onReturn = [&] {
            ++calls;
            return hostAnswers;
        };
        QCOMPARE(m_editor->returnKey(modifiers), asked && hostAnswers);
        QCOMPARE(calls, asked ? 1 : 0);
        m_editor->onEscape = [] { return false; };
        QVERIFY(!m_editor->escapeKey());
    }

    // With the edit gone every command does nothing.
    void editGone()
    {
        make(u"Hello"_qs);
        FormatBarModel bar(*m_editor, {});
        m_edit.reset();
        QVERIFY(!m_editor->textView());
        bar.toggleBold();
        bar.rows(FormatBarModel::Menu::size).first().action();
        QVERIFY(!bar.bold());
    }

    // The More menu: two rows, or with the host's row a divider and that row after them.
    void moreRows_data()
    {
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("without") << false << QStringList{u"Insert Picture…"_qs, u"Clear Formatting"_qs};
        QTest::newRow("with") << true << QStringList{u"Insert Picture…"_qs, u"Clear Formatting"_qs, QString(), u"Extra"_qs};
    }
    void moreRows()
    {
        QFETCH(bool, extra);
        QFETCH(QStringList, titles);
        make(u"Hello"_qs);
        int ran = 0;
        FormatBarModel bar(*m_editor, [&]() -> std::optional<DropItem> {
            if (!extra)
                return std::nullopt;
            DropItem row{DropItem::Kind::action, u"Extra"_qs};
            row.action = [&] { ++ran; };
            return row;
        });
        QSignalSpy focus(m_editor.get(), &QuickReplyEditor::focusWanted);
        const QList<DropItem> rows = bar.rows(FormatBarModel::Menu::more);
        QStringList shown;
        for (const DropItem &row : rows)
            shown.append(row.title);
        QCOMPARE(shown, titles);
        if (!extra)
            return;
        QCOMPARE(rows.at(2).kind, DropItem::Kind::divider);
        rows.last().action();
        QCOMPARE(ran, 1);
        // The host's row runs unwrapped: the bar gives no focus back for it.
        QCOMPARE(focus.size(), 0);
    }

    // The alignment button's icon and the Alignment menu's tick for each paragraph alignment.
    void alignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("ticked");
        QTest::newRow("natural") << 0 << u"text.alignleft"_qs << u"Left"_qs;
        QTest::newRow("left") << int(Qt::AlignLeft) << u"text.alignleft"_qs << u"Left"_qs;
        QTest::newRow("centre") << int(Qt::AlignHCenter) << u"text.aligncenter"_qs << u"Centre"_qs;
        QTest::newRow("right") << int(Qt::AlignRight) << u"text.alignright"_qs << u"Right"_qs;
        QTest::newRow("justified") << int(Qt::AlignJustify) << u"text.alignleft"_qs << QString();
    }
    void alignment()
    {
        QFETCH(int, alignment);
        QFETCH(QString, symbol);
        QFETCH(QString, ticked);
        make(u"Hello"_qs);
        QTextCursor paragraph(&document());
        QTextBlockFormat format;
        format.setAlignment(Qt::Alignment(alignment));
        paragraph.setBlockFormat(format);
        m_editor->select(2, 2);
        FormatBarModel bar(*m_editor, {});
        QCOMPARE(bar.alignmentSymbol(), symbol);
        QStringList tickedRows;
        for (const DropItem &row : bar.rows(FormatBarModel::Menu::alignment)) {
            if (row.checked)
                tickedRows.append(row.title);
        }
        QCOMPARE(tickedRows, ticked.isEmpty() ? QStringList() : QStringList{ticked});
    }

    // Add Link on a selected word: an address it takes becomes the word's link; one it refuses beeps
    // once and leaves the word plain.
    void addLink_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("href"); // on the word; empty for no link
        QTest::addColumn<int>("beeps");
        QTest::newRow("a host") << u"example.org"_qs << u"https://example.org"_qs << 0;
        QTest::newRow("an ftp address beeps") << u"ftp://example.org/file"_qs << QString() << 1;
        QTest::newRow("a script beeps") << u"javascript:alert(1)"_qs << QString() << 1;
    }
    void addLink()
    {
        QFETCH(QString, typed);
        QFETCH(QString, href);
        QFETCH(int, beeps);
        make(u"Dear team"_qs);
        m_editor->select(5, 9);
        FormatBarModel bar(*m_editor, {});
        int rang = 0;
        bar.beep = [&] { ++rang; };
        QCOMPARE(bar.addLink(typed), beeps == 0);
        QCOMPARE(rang, beeps);
        QTextCursor at(&document());
        at.setPosition(7);
        QCOMPARE(at.charFormat().anchorHref(), href);
    }

    // A family chosen from the Font menu shows in its label and ticks its row; "Large" at a caret
    // changes only what is typed next, and the toggles keep their state.
    void fontAndSize()
    {
        make(u"Hello"_qs);
        m_editor->select(5, 5);
        FormatBarModel bar(*m_editor, {});
        QSignalSpy focus(m_editor.get(), &QuickReplyEditor::focusWanted);
        bar.rows(FormatBarModel::Menu::font).at(2).action();
        QCOMPARE(bar.familyTitle(), u"Monospaced"_qs);
        QCOMPARE(bar.rows(FormatBarModel::Menu::font).at(2).checked, true);
        QCOMPARE(focus.size(), 1);
        bar.toggleItalic();
        bar.rows(FormatBarModel::Menu::size).at(2).action();
        QVERIFY(bar.italic());
        QVERIFY(m_editor->type(u"!"_qs));
        QTextCursor typed(&document());
        typed.setPosition(6);
        // The menu's 18 px, held in the document as points.
        QCOMPARE(typed.charFormat().fontPointSize(), 13.5);
        typed.setPosition(5);
        QVERIFY(typed.charFormat().fontPointSize() != 13.5);
    }
};

QTEST_MAIN(tst_QuickReplyEditor)
#include "tst_QuickReplyEditor.moc"
