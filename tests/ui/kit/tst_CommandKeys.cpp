/*
 * Checks CommandKeys in two ways. `sequence` reads a string made only of menu glyphs as one
 * QKeySequence. `text` rewrites every glyph shortcut found inside running text into key names and
 * leaves the rest of the text as it is. Command becomes Ctrl, option becomes Alt, and control
 * becomes Alt beside command but Ctrl without it.
 */
#include "CommandKeys.h"

#include <QtTest>

// Shortcuts written in menu glyphs, as this desktop's keys and as view texts show them.
class tst_CommandKeys : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        // Each row pairs a glyph string with the portable text of the sequence it should parse to.
        QTest::addColumn<QString>("glyphs");
        QTest::addColumn<QString>("keys");
        QTest::newRow("command") << u"\u2318N"_qs << u"Ctrl+N"_qs;
        QTest::newRow("shift command") << u"\u21e7\u2318Z"_qs << u"Ctrl+Shift+Z"_qs;
        QTest::newRow("option shift command") << u"\u2325\u21e7\u2318V"_qs << u"Ctrl+Alt+Shift+V"_qs;
        QTest::newRow("control command") << u"\u2303\u2318A"_qs << u"Ctrl+Alt+A"_qs;
        QTest::newRow("control alone") << u"\u2303\u21e5"_qs << u"Ctrl+Tab"_qs;
        // Shift with Tab parses to Backtab here, while `text` below writes the same glyphs as
        // Shift+Tab.
        QTest::newRow("control shift tab") << u"\u2303\u21e7\u21e5"_qs << u"Ctrl+Shift+Backtab"_qs;
        QTest::newRow("digit") << u"\u23181"_qs << u"Ctrl+1"_qs;
        QTest::newRow("punctuation") << u"\u2318,"_qs << u"Ctrl+,"_qs;
        QTest::newRow("backspace") << u"\u2318\u232b"_qs << u"Ctrl+Backspace"_qs;
        // Ctrl+Alt+L gains Shift, but the same rule does not touch other shifted combinations such
        // as the U row below.
        QTest::newRow("the screen lock gains shift") << u"\u2303\u2318L"_qs << u"Ctrl+Alt+Shift+L"_qs;
        QTest::newRow("shift command U keeps the rule") << u"\u21e7\u2318U"_qs << u"Ctrl+Shift+U"_qs;
        QTest::newRow("return") << u"\u2318\u21a9"_qs << u"Ctrl+Return"_qs;
        // Bad input gives an empty sequence rather than a partial one: an unknown key, a space as
        // the key, or a letter ahead of the modifiers.
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("an unknown glyph") << u"\u2318\u00a7"_qs << QString();
        QTest::newRow("a space for a key") << u"\u2318 "_qs << QString();
        QTest::newRow("a stray letter before the key") << u"x\u2318N"_qs << QString();
    }
    void keys()
    {
        QFETCH(QString, glyphs);
        QFETCH(QString, keys);
        // Comparing PortableText keeps the expected strings independent of the platform's native
        // key labels.
        QCOMPARE(CommandKeys::sequence(glyphs).toString(QKeySequence::PortableText), keys);
    }

    // A view shows the keys its shortcut listens for, reserved combinations moved included.
    void text_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        // The expected text is the written one with each glyph run swapped in place for its key
        // names.
        QTest::newRow("a keycap") << u"⌘K"_qs << u"Ctrl+K"_qs;
        QTest::newRow("in a tooltip") << u"Check for Mail (⇧⌘N)"_qs << u"Check for Mail (Ctrl+Shift+N)"_qs;
        QTest::newRow("two in a sentence") << u"⌘K searches every account. ⌘N writes a new message."_qs
                                           << u"Ctrl+K searches every account. Ctrl+N writes a new message."_qs;
        QTest::newRow("control beside command") << u"Archive (⌃⌘A)"_qs << u"Archive (Ctrl+Alt+A)"_qs;
        QTest::newRow("option") << u"Hide Reading Pane (⌥⌘R)"_qs << u"Hide Reading Pane (Ctrl+Alt+R)"_qs;
        QTest::newRow("moved off the screen lock") << u"Label (⌃⌘L)"_qs << u"Label (Ctrl+Alt+Shift+L)"_qs;
        QTest::newRow("like the other shift keys") << u"Mark as Read (⇧⌘U)"_qs << u"Mark as Read (Ctrl+Shift+U)"_qs;
        QTest::newRow("return keys") << u"Send (⌘↩) · ⇧↩ for a new line"_qs
                                     << u"Send (Ctrl+Return) · Shift+Return for a new line"_qs;
        QTest::newRow("a punctuation key before the bracket") << u"Settings (⌘,)"_qs << u"Settings (Ctrl+,)"_qs;
        QTest::newRow("backspace") << u"Delete (⌘⌫)"_qs << u"Delete (Ctrl+Backspace)"_qs;
        // Unlike `sequence`, the shown text keeps Tab rather than Backtab.
        QTest::newRow("shift tab reads as tab") << u"⌃⇧⇥"_qs << u"Ctrl+Shift+Tab"_qs;
        QTest::newRow("a plain key") << u"E"_qs << u"E"_qs;
        QTest::newRow("no shortcut") << u"Move To…"_qs << u"Move To…"_qs;
        // A run that cannot become a full shortcut stays as written, and later runs in the same
        // text are still converted.
        QTest::newRow("modifiers with no key stay") << u"Press ⌘"_qs << u"Press ⌘"_qs;
        QTest::newRow("an unknown key stays") << u"(⌘§) then ⌘N"_qs << u"(⌘§) then Ctrl+N"_qs;
        QTest::newRow("nothing") << QString() << QString();
    }
    void text()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        QCOMPARE(CommandKeys::text(written), shown);
    }
};

QTEST_MAIN(tst_CommandKeys)
#include "tst_CommandKeys.moc"
