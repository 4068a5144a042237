/*
 * Runs the compose window's foot bar controls against a sample mailbox with no window: the Format
 * menu, the format keys, the link and picture questions, the AI prompt's placeholder, the
 * signature and template menus, and the Send Later menu and popover. init builds a MailStore in
 * the temporary folder, wires a ComposerRegistry into it and pins its clock to a London wall time.
 * Each test then calls open(), which has the store compose a message, finds the new composer by
 * comparing the registry's keys, and binds a real TextEdit body and a FormatMenu to it. Helpers
 * turn menu rows into comparable strings and walk menu paths. cleanup tears everything down in the
 * reverse order.
 */
#include "BoundBody.h"
#include "ComposerEditor.h"
#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "FootBarLogic.h"
#include "FormatMenu.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "RichText.h"
#include "SendControl.h"
#include "SnoozeMenu.h"
#include "TextFormat.h"

#include <QImage>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeZone>
#include <QtTest>

// The foot bar's rules on the sample mailbox with a real TextEdit as the body, no window: the Format
// menu's rows and what each runs, the format keys, the link and picture questions answered later,
// the prompt's placeholder, and the signature and template menus.
class tst_ComposerControls : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    // Handed to BoundBody in open(). Members are destroyed in reverse declaration order, so the
    // engine outlives the body built on it.
    QQmlEngine m_engine;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<ComposerRegistry> m_registry;
    std::unique_ptr<ComposerSession> m_session;
    std::unique_ptr<BoundBody> m_body;
    // Non-owning pointer into m_body's editor; cleanup clears it before the body is reset.
    ComposerEditor *m_editor = nullptr;
    std::unique_ptr<FormatMenu> m_menu;
    // Counted by the menu's beep callback set in open(); init zeroes it so each addLink row
    // compares only its own beeps.
    int m_beeps = 0;
    // Shared with the store through setClock, so a jump here moves the time every control reads.
    std::shared_ptr<ManualClock> m_clock;
    // Send Later's zone and locale, pinned.
    const LocaleCalendar m_calendar{SearchCalendar{QTimeZone("Europe/London"), Qt::Monday}, u"en_GB"_qs};

    // Seconds since 1970 of a wall time in London.
    static double london(int year, int month, int day, int hour, int minute)
    {
        // The date and time are read as London local time, then turned into epoch seconds. In
        // December London is on GMT, so 10:00 there is 10:00 UTC.
        return double(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/London")).toSecsSinceEpoch());
    }
    // Each call returns a fresh control on the current session, so it is only valid after open().
    std::unique_ptr<SendControl> sendControl()
    {
        auto control = std::make_unique<SendControl>();
        control->setCalendar(m_calendar);
        control->setSession(m_session.get());
        return control;
    }
    // Flattens menu rows for one QCOMPARE: a divider becomes an em dash, a header gets "# ", a
    // detail follows " | " and an icon goes in brackets. For example, title "At a Time…" with icon
    // "calendar-03" gives "At a Time… [calendar-03]".
    static QStringList lines(const QVariantList &rows)
    {
        QStringList shown;
        for (const QVariant &each : rows) {
            const QVariantMap row = each.toMap();
            if (row.value(u"kind"_qs) == u"divider"_qs) {
                shown << u"—"_qs;
                continue;
            }
            QString line = row.value(u"title"_qs).toString();
            if (row.value(u"kind"_qs) == u"header"_qs)
                line = u"# "_qs + line;
            if (row.contains(u"detail"_qs))
                line += u" | "_qs + row.value(u"detail"_qs).toString();
            if (row.contains(u"icon"_qs))
                line += u" ["_qs + row.value(u"icon"_qs).toString() + u']';
            shown << line;
        }
        return shown;
    }

    // Opens a composer of `kind` with its body bound to a fresh TextEdit.
    void open(ComposeRequest::Kind kind)
    {
        // Keys taken before composing, so the key added by compose can be told apart.
        const QList<QString> before = m_registry->models().keys();
        // A new message has no source message; replies and the other kinds compose from the
        // store's focused message.
        m_store->compose(kind, kind == ComposeRequest::Kind::new_ ? std::nullopt : m_store->focusedID());
        QString id;
        // Keeps the last key not seen before. When compose adds exactly one composer, that key is
        // its id; when it adds none, id stays empty and the check below fails.
        for (const QString &key : m_registry->models().keys())
            id = before.contains(key) ? id : key;
        QVERIFY(!id.isEmpty());
        m_session = std::make_unique<ComposerSession>(*m_registry, id);
        m_body = std::make_unique<BoundBody>(m_engine, *m_session);
        m_editor = m_body->editor.get();
        QVERIFY(m_editor->view());
        // A new menu per composer, set on this editor, so its commands act on this body.
        m_menu = std::make_unique<FormatMenu>();
        m_menu->setEditor(m_editor);
        m_menu->beep = [this] { ++m_beeps; };
    }
    QTextDocument *body() const { return m_session->model()->editor(); }
    // Puts `text` at the body's start and selects [start, end).
    void write(const QString &text, int start, int end)
    {
        // A cursor made on the document starts at position 0, so the text goes in before anything
        // already in the body.
        QTextCursor(body()).insertText(text);
        m_editor->select(start, end);
    }
    QTextCharFormat formatAt(int position) const
    {
        // A cursor's charFormat is that of the character just before its position, so formatAt(2)
        // reads the character at index 1.
        QTextCursor at(body());
        at.setPosition(position);
        return at.charFormat();
    }
    // Runs the menu row at `path` ("Text Size/Default"); false when there is no such action row.
    bool choose(const QString &path)
    {
        // Walks the path one title per level. A step before the last descends into that row's
        // "children"; the last step must carry a "command", which is run. For "Text Size/Default"
        // it finds "Text Size", descends into it, finds "Default" and runs its command. A path
        // that ends on a submenu, such as "Text Size" alone, returns false.
        QVariantList rows = m_menu->rows();
        const QStringList steps = path.split(u'/');
        for (int step = 0; step < steps.size(); ++step) {
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const QVariant &each) {
                return each.toMap().value(u"title"_qs).toString() == steps.at(step);
            });
            if (row == rows.cend())
                return false;
            const QVariantMap found = row->toMap();
            if (step + 1 < steps.size()) {
                rows = found.value(u"children"_qs).toList();
            } else {
                if (!found.contains(u"command"_qs))
                    return false;
                m_menu->run(found.value(u"command"_qs).toInt());
            }
        }
        return true;
    }

private slots:
    void init()
    {
        // Every test gets a new store, but in the same temporary folder, since m_root lives as
        // long as the test object.
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        m_registry = std::make_shared<ComposerRegistry>();
        // Attached before anything composes, so composers opened through the store land in this
        // registry.
        m_store->setComposerWindows(m_registry);
        // Tuesday 15 December 2026, 10:00 in London.
        m_clock = std::make_shared<ManualClock>(london(2026, 12, 15, 10, 0));
        m_store->setClock(m_clock);
        m_beeps = 0;
    }
    void cleanup()
    {
        // The menu goes first and the store last, the reverse of how open() and init built them.
        // The registry is detached from the store before the test's own pointer to it is dropped.
        m_menu.reset();
        m_editor = nullptr;
        m_body.reset();
        m_session.reset();
        m_store->setComposerWindows(nullptr);
        m_registry.reset();
        m_store.reset();
    }

    // The rows in their order, with the symbols and the keys they show; the submenus' rows.
    void menuRows()
    {
        open(ComposeRequest::Kind::new_);
        QStringList shown;
        for (const QVariant &each : m_menu->rows()) {
            const QVariantMap row = each.toMap();
            if (row.value(u"kind"_qs) == u"divider"_qs) {
                shown << u"—"_qs;
                continue;
            }
            // Each line reads as title, symbol in brackets, optional shortcut, then the submenu's
            // titles after a colon.
            QString line = row.value(u"title"_qs).toString() + u" ["_qs + row.value(u"symbol"_qs).toString() + u']';
            if (row.contains(u"shortcut"_qs))
                line += u' ' + row.value(u"shortcut"_qs).toString();
            const QVariantList children = row.value(u"children"_qs).toList();
            QStringList titles;
            for (const QVariant &child : children)
                titles << child.toMap().value(u"title"_qs).toString();
            if (!titles.isEmpty())
                line += u": "_qs + titles.join(u", "_qs);
            shown << line;
        }
        const QStringList expected{
            u"Bold [bold] Ctrl+B"_qs,
            u"Italic [italic] Ctrl+I"_qs,
            u"Underline [underline] Ctrl+U"_qs,
            u"Strikethrough [strikethrough]"_qs,
            u"—"_qs,
            u"Text Colour [paintpalette]: Default, Red, Orange, Green, Blue, Purple, Grey"_qs,
            u"Highlight [highlighter]: None, Yellow, Green, Blue, Pink"_qs,
            u"Font [textformat]: System, Serif, Monospaced"_qs,
            u"Text Size [textformat.size]: Small, Default, Large, Extra Large"_qs,
            u"Alignment [text.alignleft]: Left, Centre, Right"_qs,
            u"—"_qs,
            u"Bulleted List [list.bullet]"_qs,
            u"Numbered List [list.number]"_qs,
            u"Add Link… [link] Ctrl+K"_qs,
            u"Insert Picture… [photo]"_qs,
            u"Clear Formatting [eraser]"_qs,
        };
        QCOMPARE(shown, expected);
        // The colour rows carry swatches; the one without a colour an empty swatch.
        const QVariantList colours = m_menu->rows().at(5).toMap().value(u"children"_qs).toList();
        QVERIFY(colours.at(0).toMap().contains(u"swatch"_qs));
        // "Default" carries the swatch key with an invalid value, as opposed to having no key at
        // all.
        QVERIFY(!colours.at(0).toMap().value(u"swatch"_qs).isValid());
        QCOMPARE(colours.at(1).toMap().value(u"swatch"_qs).value<QColor>(), QColor(229, 72, 77));
    }

    // Each row acts on the body's selection, "Dear" in "Dear team".
    void commands_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("check");
        QTest::newRow("bold") << QStringList{u"Bold"_qs} << u"bold"_qs;
        QTest::newRow("bold twice is plain again") << QStringList{u"Bold"_qs, u"Bold"_qs} << u"plain"_qs;
        // Large then Default: Default must restore the compose font size setting in points, not
        // clear the size to 0.
        QTest::newRow("default size is the compose size, not 0") << QStringList{u"Text Size/Large"_qs, u"Text Size/Default"_qs}
                                                                 << u"compose size"_qs;
        QTest::newRow("default colour follows the appearance") << QStringList{u"Text Colour/Red"_qs, u"Text Colour/Default"_qs}
                                                               << u"no colour"_qs;
        QTest::newRow("no highlight") << QStringList{u"Highlight/Yellow"_qs, u"Highlight/None"_qs} << u"no highlight"_qs;
        QTest::newRow("centred") << QStringList{u"Alignment/Centre"_qs} << u"centred"_qs;
        // Clearing drops the character formats set earlier, but the right alignment, a paragraph
        // format, must stay.
        QTest::newRow("clear keeps the paragraph")
            << QStringList{u"Alignment/Right"_qs, u"Bold"_qs, u"Underline"_qs, u"Clear Formatting"_qs} << u"cleared"_qs;
    }
    void commands()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, check);
        open(ComposeRequest::Kind::new_);
        // Selects [0, 4), which is "Dear".
        write(u"Dear team"_qs, 0, 4);
        for (const QString &path : paths)
            QVERIFY2(choose(path), qPrintable(path));
        // Position 2 reads index 1, the "e" of "Dear", inside the selection.
        const QTextCharFormat format = formatAt(2);
        // The cursor sits at position 0, so this is the first paragraph's format.
        const QTextBlockFormat block = QTextCursor(body()).blockFormat();
        if (check == u"bold")
            QVERIFY(TextFormat::isBold(format));
        else if (check == u"plain")
            QVERIFY(!TextFormat::isBold(format));
        else if (check == u"compose size")
            QCOMPARE(format.fontPointSize(), RichText::points(m_store->settings().composeFontSize));
        else if (check == u"no colour")
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        else if (check == u"no highlight")
            QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
        else if (check == u"centred")
            QCOMPARE(block.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        else if (check == u"cleared") {
            QVERIFY(!TextFormat::isBold(format));
            QVERIFY(!TextFormat::isUnderlined(format));
            // Right alignment survives Clear Formatting.
            QCOMPARE(block.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
        // The text beyond the selection is untouched.
        QVERIFY(!TextFormat::isBold(formatAt(7)));
    }

    // The keys the window's fields hand over: the four with Ctrl alone, nothing else.
    void formatKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Whether the menu claims the key. "effect" names the one format expected afterwards;
        // empty means none.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << true << u"bold"_qs;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << true << u"italic"_qs;
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << int(Qt::ControlModifier) << true << u"underline"_qs;
        QTest::newRow("Ctrl+K asks for a link") << int(Qt::Key_K) << int(Qt::ControlModifier) << true << u"link"_qs;
        // Extra modifiers disqualify a key: only Ctrl alone counts.
        QTest::newRow("Ctrl+Shift+B is not one") << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                                 << false << QString();
        QTest::newRow("B alone is typing") << int(Qt::Key_B) << 0 << false << QString();
        QTest::newRow("Ctrl+A is the field's") << int(Qt::Key_A) << int(Qt::ControlModifier) << false << QString();
    }
    void formatKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QFETCH(QString, effect);
        open(ComposeRequest::Kind::new_);
        write(u"Dear team"_qs, 0, 4);
        QSignalSpy ran(m_menu.get(), &FormatMenu::ran);
        // Claiming runs nothing.
        QCOMPARE(m_menu->formatKey(key, modifiers, true), taken);
        QCOMPARE(ran.size(), 0);
        QVERIFY(!TextFormat::isBold(formatAt(2)));
        // The same key with false acts, and must give the same answer.
        QCOMPARE(m_menu->formatKey(key, modifiers, false), taken);
        // The keyboard goes back to the body, except to answer a question.
        QCOMPARE(ran.size(), taken && effect != u"link" ? 1 : 0);
        const QTextCharFormat format = formatAt(2);
        // Only the one expected format may be set; each other check must stay false.
        QCOMPARE(TextFormat::isBold(format), effect == u"bold");
        QCOMPARE(format.fontItalic(), effect == u"italic");
        QCOMPARE(TextFormat::isUnderlined(format), effect == u"underline");
        QCOMPARE(m_menu->askingLink(), effect == u"link");
    }

    // "Add Link…" asks, and the answer acts later at the selection it was asked for.
    void addLink_data()
    {
        // add false stands for a cancelled question; "meanwhile" is what happens between asking
        // and answering.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("href"); // on the word asked for; empty for no link
        QTest::addColumn<int>("beeps");
        // A bare host is given the https scheme, and an email address becomes mailto.
        QTest::newRow("a host") << u"example.org"_qs << true << QString() << u"https://example.org"_qs << 0;
        QTest::newRow("an address") << u"ann@example.org"_qs << true << QString() << u"mailto:ann@example.org"_qs << 0;
        // Schemes other than these are refused with a beep and no link.
        QTest::newRow("an ftp address beeps") << u"ftp://example.org/file"_qs << true << QString() << QString() << 1;
        QTest::newRow("a script beeps") << u"javascript:alert(1)"_qs << true << QString() << QString() << 1;
        QTest::newRow("blanks do nothing") << u"  \t "_qs << true << QString() << QString() << 0;
        QTest::newRow("cancelled") << u"example.org"_qs << false << QString() << QString() << 0;
        // Text typed before the word while the question shows moves the word: the link follows it.
        QTest::newRow("text typed before it meanwhile") << u"example.org"_qs << true << u"typed"_qs
                                                        << u"https://example.org"_qs << 0;
        // Closing the composer while the question shows leaves the document alive but unlinked.
        QTest::newRow("the composer left meanwhile") << u"example.org"_qs << true << u"closed"_qs << QString() << 0;
    }
    void addLink()
    {
        QFETCH(QString, typed);
        QFETCH(bool, add);
        QFETCH(QString, meanwhile);
        QFETCH(QString, href);
        QFETCH(int, beeps);
        open(ComposeRequest::Kind::new_);
        // Selects [5, 9), which is "team".
        write(u"Dear team"_qs, 5, 9);
        // Guarded pointer, so the check below can see whether the document was destroyed.
        QPointer<QTextDocument> document = body();
        m_menu->askLink();
        QVERIFY(m_menu->askingLink());
        int word = 5;
        if (meanwhile == u"typed") {
            // "Hello " is six characters inserted at the start, so "team" moves from index 5 to
            // 11. The caret then goes elsewhere, so the answer must use where the word now is, not
            // the current selection.
            QTextCursor(document).insertText(u"Hello "_qs);
            word += 6;
            m_editor->select(0, 0);
        } else if (meanwhile == u"closed") {
            // Closing an unsent draft asks whether to keep it; discarding drops the session's
            // model.
            QCOMPARE(m_registry->requestClose(m_session->id()), ComposerRegistry::CloseAnswer::askKeepDraft);
            m_registry->answerKeepDraft(m_session->id(), ComposerRegistry::KeepDraft::discard);
            QVERIFY(!m_session->model());
        }
        m_menu->answerLink(add, typed);
        QVERIFY(!m_menu->askingLink());
        QCOMPARE(m_beeps, beeps);
        // The document must still exist even though the composer's model is gone.
        QVERIFY(document);
        QTextCursor at(document);
        // Position word + 2 reads index word + 1, inside "team": index 6 normally, index 12 after
        // "Hello " was typed.
        at.setPosition(word + 2);
        QCOMPARE(at.charFormat().anchorHref(), href);
        // The text before the word never becomes a link.
        at.setPosition(2);
        QCOMPARE(at.charFormat().anchorHref(), QString());
    }

    // At a caret the typed text goes in as the link's text, as typed.
    void addLinkAtACaret()
    {
        open(ComposeRequest::Kind::new_);
        // Caret at 4, right after "See ", with nothing selected.
        write(u"See "_qs, 4, 4);
        m_menu->askLink();
        // The leading space is kept in the text, making "See  example.org" with two spaces, while
        // the link's address drops it.
        m_menu->answerLink(true, u" example.org"_qs);
        QCOMPARE(body()->toPlainText().left(16), u"See  example.org"_qs);
        // Position 10 reads index 9, the "p" of "example.org", inside the inserted link.
        QCOMPARE(formatAt(10).anchorHref(), u"https://example.org"_qs);
    }

    // "Insert Picture…": a picture file at the selection, at most 480 wide; nothing else is read.
    void insertPicture_data()
    {
        QTest::addColumn<QString>("file"); // "wide", "small", "none", "web", "text"
        QTest::addColumn<QSize>("shown");  // empty: nothing inserted
        // 1000 by 500 is scaled to the 480 limit, keeping the ratio: 500 × 480 / 1000 = 240.
        QTest::newRow("a wide picture is scaled to 480") << u"wide"_qs << QSize(480, 240);
        QTest::newRow("a small one keeps its size") << u"small"_qs << QSize(400, 100);
        // With "none" the URL stays empty, as a cancelled file dialog would leave it.
        QTest::newRow("a cancelled dialog") << u"none"_qs << QSize();
        // A non-local address must insert nothing; the test expects no picture from it.
        QTest::newRow("no address on the web") << u"web"_qs << QSize();
        QTest::newRow("an unreadable file") << u"text"_qs << QSize();
    }
    void insertPicture()
    {
        QFETCH(QString, file);
        QFETCH(QSize, shown);
        open(ComposeRequest::Kind::new_);
        write(u"Dear team"_qs, 5, 9);
        // The folder lives only for this test function and goes with its files when the test
        // returns.
        QTemporaryDir folder;
        QUrl url;
        if (file == u"wide" || file == u"small") {
            QImage picture(file == u"wide" ? QSize(1000, 500) : QSize(400, 100), QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(folder.filePath(u"picture.png"_qs)));
            url = QUrl::fromLocalFile(folder.filePath(u"picture.png"_qs));
        } else if (file == u"web") {
            url = QUrl(u"http://127.0.0.1:9/picture.png"_qs);
        } else if (file == u"text") {
            // A file with a picture's extension but text content, so decoding has to fail.
            QFile text(folder.filePath(u"notes.png"_qs));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture");
            text.close();
            url = QUrl::fromLocalFile(text.fileName());
        }
        m_menu->askPicture();
        QVERIFY(m_menu->askingPicture());
        // Asking twice at once asks nothing more.
        m_menu->askLink();
        QVERIFY(!m_menu->askingLink());
        m_menu->answerPicture(url);
        QVERIFY(!m_menu->askingPicture());
        QSize found;
        // Scans every fragment of every paragraph for an image format and keeps the last image's
        // size, rounded; it stays empty when none was inserted.
        for (QTextBlock block = body()->begin(); block.isValid(); block = block.next()) {
            for (auto run = block.begin(); !run.atEnd(); ++run) {
                const QTextImageFormat image = run.fragment().charFormat().toImageFormat();
                if (image.isValid())
                    found = QSize(qRound(image.width()), qRound(image.height()));
            }
        }
        QCOMPARE(found, shown);
        // The picture took the selected word's place.
        QCOMPARE(body()->toPlainText().startsWith(u"Dear team"_qs), shown.isEmpty());
    }

    // The prompt's placeholder by the kind of message and the user's own text in it.
    void placeholder_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("new message") << false << QString() << u"Draft with AI: say what the email should say, then Return"_qs;
        QTest::newRow("new message with text") << false << u"Hello"_qs
                                               << u"Draft with AI: say what the email should say, then Return"_qs;
        QTest::newRow("empty reply") << true << QString() << u"Describe a reply or ask if one is needed"_qs;
        // A reply holding only blanks counts as empty.
        QTest::newRow("blank reply") << true << u" \n\t"_qs << u"Describe a reply or ask if one is needed"_qs;
        QTest::newRow("reply with text") << true << u"Sounds good"_qs << u"How should AI revise this reply?"_qs;
    }
    void placeholder()
    {
        QFETCH(bool, reply);
        QFETCH(QString, typed);
        QFETCH(QString, placeholder);
        open(reply ? ComposeRequest::Kind::reply : ComposeRequest::Kind::new_);
        FootBarLogic bar;
        bar.setSession(m_session.get());
        // Typed at the body's start; for a new message the placeholder must not change with it.
        QTextCursor(body()).insertText(typed);
        QCOMPARE(bar.placeholder(), placeholder);
    }

    // The signature menu: "None" and each saved signature, the check on the composer's; the template
    // menu: each saved template, or one disabled row.
    void menus_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QStringList>("signatures");
        QTest::addColumn<QStringList>("templates");
        QTest::newRow("nothing saved") << 0 << QStringList{u"✓ None"_qs} << QStringList{u"No templates yet (disabled)"_qs};
        QTest::newRow("two of each") << 2 << QStringList{u"✓ None"_qs, u"Work"_qs, u"Home"_qs}
                                     << QStringList{u"Thanks [bookmark-02]"_qs, u"Later [bookmark-02]"_qs};
    }
    void menus()
    {
        QFETCH(int, saved);
        QFETCH(QStringList, signatures);
        QFETCH(QStringList, templates);
        QList<Signature> keptSignatures;
        QList<Template> keptTemplates;
        const QStringList signatureNames{u"Work"_qs, u"Home"_qs};
        const QStringList templateNames{u"Thanks"_qs, u"Later"_qs};
        // Saves the first "saved" names of each list, each signature with text "— name" and each
        // template with body "Template name".
        for (int index = 0; index < saved; ++index) {
            Signature signature;
            signature.name = signatureNames.at(index);
            signature.text = u"— "_qs + signature.name;
            keptSignatures.append(signature);
            Template kept;
            kept.name = templateNames.at(index);
            kept.body = u"Template "_qs + kept.name;
            keptTemplates.append(kept);
        }
        // Saved before open(), so the new composer's menus can list them.
        m_store->userCollections().setSignatures(keptSignatures);
        m_store->userCollections().setTemplates(keptTemplates);
        open(ComposeRequest::Kind::new_);
        const std::shared_ptr<ComposerModel> model = m_session->model();
        // Clears any signature, so "None" carries the check.
        model->switchSignature(std::nullopt);
        FootBarLogic bar;
        bar.setSession(m_session.get());
        // This local renderer hides the member lines(): it shows the check and the disabled state,
        // which the member does not.
        const auto lines = [](const QVariantList &rows) {
            QStringList shown;
            for (const QVariant &each : rows) {
                const QVariantMap row = each.toMap();
                QString line = (row.value(u"checked"_qs).toBool() ? u"✓ "_qs : QString()) + row.value(u"title"_qs).toString();
                if (row.contains(u"icon"_qs))
                    line += u" ["_qs + row.value(u"icon"_qs).toString() + u']';
                if (row.contains(u"enabled"_qs) && !row.value(u"enabled"_qs).toBool())
                    line += u" (disabled)"_qs;
                shown << line;
            }
            return shown;
        };
        QCOMPARE(lines(bar.signatureRows()), signatures);
        QCOMPARE(lines(bar.templateRows()), templates);
        if (saved == 0)
            return;
        // The rows are fetched again right before each choice. Index 2 is "Home", after None and
        // Work, which is the second saved signature.
        bar.signatureRows();
        bar.chooseSignature(2);
        QCOMPARE(model->signatureID(), std::optional(keptSignatures.at(1).id));
        QCOMPARE(lines(bar.signatureRows()).at(2), u"✓ Home"_qs);
        bar.templateRows();
        // Index 1 is "Later", whose body must land in the user's text.
        bar.chooseTemplate(1);
        QVERIFY(model->userText().contains(u"Template Later"_qs));
    }

    // The Send Later menu: the snooze presets of the moment with their times, "At a Time…", and for a
    // reply Send and Archive below a divider.
    void sendLaterRows_data()
    {
        QTest::addColumn<bool>("reply");
        QTest::addColumn<double>("now");
        QTest::newRow("new message in the morning") << false << london(2026, 12, 15, 10, 0);
        QTest::newRow("reply in the morning") << true << london(2026, 12, 15, 10, 0);
        // At 22:30 some presets fall on another day, which switches their detail to a date and
        // time.
        QTest::newRow("reply late in the evening") << true << london(2026, 12, 15, 22, 30);
    }
    void sendLaterRows()
    {
        QFETCH(bool, reply);
        QFETCH(double, now);
        // Jumping by the difference sets the clock to exactly "now".
        m_clock->jump(now - m_clock->now());
        open(reply ? ComposeRequest::Kind::reply : ComposeRequest::Kind::new_);
        const std::unique_ptr<SendControl> control = sendControl();
        QStringList expected{u"# Send Later"_qs};
        // The action callback is a no-op, since only each item's title and detail are compared.
        const QList<DropItem> presets = SnoozeMenu::presetItems(now, m_store->settings(), [](double) {}, m_calendar);
        QVERIFY(!presets.isEmpty());
        for (const DropItem &preset : presets) {
            // The header is already in expected, so expected.size() - 1 is this preset's index
            // among the choices, 0 for the first. Its date, in epoch seconds, is shown in London
            // time.
            const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(SnoozeMenu::choices(now, m_calendar.calendar(), m_store->settings())
                                                                          .at(expected.size() - 1).date),
                                                               QTimeZone("Europe/London"));
            // Today the time alone; another day the short date too.
            const QString time = at.toString(u"HH:mm"_qs);
            QCOMPARE(preset.detail.value_or(QString()).endsWith(time), true);
            // The detail is the time alone exactly when the preset falls on 15 December, the
            // pinned today.
            QCOMPARE(preset.detail.value_or(QString()) == time, at.date() == QDate(2026, 12, 15));
            expected << preset.title + u" | "_qs + *preset.detail;
        }
        // After the presets come At a Time…, then for a reply a divider and Send and Archive.
        expected << u"At a Time… [calendar-03]"_qs;
        if (reply)
            expected << u"—"_qs << u"Send and Archive [archive-03]"_qs;
        QCOMPARE(lines(control->rows()), expected);
        // "At a Time…" opens the popover.
        control->choose(int(expected.indexOf(u"At a Time… [calendar-03]"_qs)));
        QVERIFY(control->showSendLater());
    }

    // The popover's time: an hour after the window opened, kept between openings, never before the
    // moment it opened; Schedule closes it and sends at that time, or shows why not.
    void atATime()
    {
        open(ComposeRequest::Kind::new_);
        // Gives the draft a recipient, so scheduling can queue it.
        m_session->setRecipients(u"to"_qs, {MailAddress{QString(), u"ann@example.org"_qs}});
        const std::unique_ptr<SendControl> control = sendControl();
        const auto shown = [&] {
            return QString::asprintf("%04d-%02d-%02d %02d:%02d", control->customYear(), control->customMonth(),
                                     control->customDay(), control->customHour(), control->customMinute());
        };
        // The control was made at 10:00, and its default is one hour later.
        QCOMPARE(shown(), u"2026-12-15 11:00"_qs);
        // 600 seconds later it is 10:10, which becomes the moment the popover opens.
        m_clock->jump(600);
        control->setShowSendLater(true);
        // Days before today are not offered.
        QVERIFY(!control->dayOffered(2026, 12, 14));
        QVERIFY(control->dayOffered(2026, 12, 15));
        control->pick(2026, 12, 17, 9, 30);
        QCOMPARE(shown(), u"2026-12-17 09:30"_qs);
        // An earlier hour today is the moment the popover opened.
        control->pick(2026, 12, 15, 8, 0);
        // 08:00 today is before the opening moment, so the time becomes 10:10.
        QCOMPARE(shown(), u"2026-12-15 10:10"_qs);
        control->pick(2026, 12, 16, 14, 45);
        // Closing and reopening keeps the picked time.
        control->setShowSendLater(false);
        control->setShowSendLater(true);
        QCOMPARE(shown(), u"2026-12-16 14:45"_qs);
        const qsizetype queued = m_store->outgoing().size();
        control->schedule();
        QVERIFY(!control->showSendLater());
        QCOMPARE(m_store->outgoing().size(), queued + 1);
        // The queued message's send time is the picked wall time in London.
        QCOMPARE(m_store->outgoing().last().sendAt, london(2026, 12, 16, 14, 45));
    }

    // The calendar's page and the clock's wheels: the page steps across years and shows the chosen
    // month at each opening; a day before today changes nothing; the wheels go round within the day and
    // never below the moment the popover opened.
    void calendarAndClock()
    {
        open(ComposeRequest::Kind::new_);
        const std::unique_ptr<SendControl> control = sendControl();
        const auto shown = [&] {
            return QString::asprintf("%04d-%02d-%02d %02d:%02d", control->customYear(), control->customMonth(),
                                     control->customDay(), control->customHour(), control->customMinute());
        };
        const auto page = [&] { return QString::asprintf("%04d-%02d", control->pageYear(), control->pageMonth()); };
        // The page opens on the chosen month.
        control->setShowSendLater(true);
        QCOMPARE(page(), u"2026-12"_qs);
        // +1 from December crosses into 2027; -13 from January 2027 lands on December 2025.
        control->stepPage(1);
        QCOMPARE(page(), u"2027-01"_qs);
        control->stepPage(-13);
        QCOMPARE(page(), u"2025-12"_qs);
        // 14 December is before today, so the choice stays 15 December 11:00.
        control->pickDay(2026, 12, 14);
        QCOMPARE(shown(), u"2026-12-15 11:00"_qs);
        // Picking a day keeps the chosen time of day.
        control->pickDay(2027, 1, 3);
        QCOMPARE(shown(), u"2027-01-03 11:00"_qs);
        // Paging while the popover is closed does not stick: reopening shows the chosen month
        // again.
        control->setShowSendLater(false);
        control->stepPage(-1);
        control->setShowSendLater(true);
        QCOMPARE(page(), u"2027-01"_qs);

        // Each step is a pointer to a stepping method, the rows to step, and the expected result.
        const struct {
            void (SendControl::*step)(int);
            int rows;
            const char *expected;
        } steps[] = {
            {&SendControl::stepHour, 1, "2027-01-03 12:00"},   {&SendControl::stepHour, 13, "2027-01-03 01:00"},
            {&SendControl::stepHour, -2, "2027-01-03 23:00"},  {&SendControl::stepMinute, -1, "2027-01-03 23:59"},
            {&SendControl::stepMinute, 3, "2027-01-03 23:02"},
        };
        // The hours wrap within the day and never change the date: 12 + 13 = 25 gives 01:00, and
        // 01 - 2 gives 23:00. The minutes wrap within the hour and never carry into it: 00 - 1
        // gives 23:59, and 59 + 3 = 62 gives 23:02.
        for (const auto &step : steps) {
            (control.get()->*step.step)(step.rows);
            QCOMPARE(shown(), QString::fromLatin1(step.expected));
        }
        // Today, an hour before the popover opened is the moment it opened.
        control->pickDay(2026, 12, 15);
        QCOMPARE(shown(), u"2026-12-15 23:02"_qs);
        // 23 - 20 would be 03:02, before the 10:00 the popover opened, so it becomes exactly 10:00
        // with minute 0.
        control->stepHour(-20);
        QCOMPARE(shown(), u"2026-12-15 10:00"_qs);
    }

    // A window left open past its chosen time: Schedule closes the popover and refuses.
    void atATimeInThePast()
    {
        open(ComposeRequest::Kind::new_);
        m_session->setRecipients(u"to"_qs, {MailAddress{QString(), u"ann@example.org"_qs}});
        // Made at 10:00, so the chosen time is 11:00.
        const std::unique_ptr<SendControl> control = sendControl();
        // Two hours on it is 12:00, so the 11:00 still chosen is in the past. Opening the popover
        // does not move that time forward.
        m_clock->jump(2 * 3600);
        control->setShowSendLater(true);
        const qsizetype queued = m_store->outgoing().size();
        control->schedule();
        QVERIFY(!control->showSendLater());
        // Nothing was queued, the session shows why, and the composer stays open.
        QCOMPARE(m_store->outgoing().size(), queued);
        QCOMPARE(m_session->notice(), u"Choose a send time in the future."_qs);
        QVERIFY(m_session->model());
    }
};

// QTEST_MAIN creates the application before the test object, so the QQmlEngine member and the text
// documents are built with an application in place.
QTEST_MAIN(tst_ComposerControls)
#include "tst_ComposerControls.moc"
