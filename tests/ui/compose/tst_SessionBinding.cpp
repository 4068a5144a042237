/*
 * A data-driven Qt test that binds four composer helpers to one sample session, puts a spy on the
 * notify signal of each property the helpers' own classes declare, applies one change to the
 * session's model and compares the signals that fired with the row's list. Each row pairs a change
 * with the expected names in "Class::signal" form, and an empty list means no helper may announce
 * anything.
 */
#include "ComposerAttachments.h"
#include "ComposerFrom.h"
#include "ComposerQuote.h"
#include "FootBarLogic.h"
#include "SampleComposer.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>

using Change = std::function<void(ComposerModel &)>;
// Registers the std::function type with the meta-type system, which addColumn<Change> and QFETCH
// need before they can carry a lambda in a row.
Q_DECLARE_METATYPE(Change)

// The composer window's helpers tell their views only of the values that moved: a letter typed in
// the subject makes no view read the quote again or remake the chips.
class tst_SessionBinding : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;

private slots:
    void announcesOnlyWhatChanged_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("announced");
        QTest::newRow("a letter in the subject")
            << Change([](ComposerModel &model) { model.setSubject(u"Lunch"_qs); }) << QStringList{};
        QTest::newRow("a file attached") << Change([](ComposerModel &model) {
            Attachment file;
            file.filename = u"agenda.txt"_qs;
            model.setAttachments({file});
        }) << QStringList{u"ComposerAttachments::chipsChanged"_qs};
        // Toggling from the current value makes the change real, whatever the sample session
        // starts with.
        QTest::newRow("the quote opened") << Change([](ComposerModel &model) { model.setShowQuote(!model.showQuote()); })
                                          << QStringList{u"ComposerQuote::openChanged"_qs};
        QTest::newRow("the reminder ticked") << Change([](ComposerModel &model) { model.setRemindIfNoReply(true); })
                                             << QStringList{u"FootBarLogic::remindIfNoReplyChanged"_qs};
        QTest::newRow("a prompt typed") << Change([](ComposerModel &model) { model.setAIPrompt(u"Ask"_qs); })
                                        << QStringList{u"FootBarLogic::aiPromptChanged"_qs};
    }
    void announcesOnlyWhatChanged()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, announced);
        SampleComposer sample(m_root.path() + u"/root"_qs);
        // The row stops here if the sample has no session, since every helper binds to it.
        QVERIFY(sample.session);
        ComposerQuote quote;
        ComposerAttachments attachments;
        ComposerFrom from;
        FootBarLogic foot;
        // A spy on every signal the helpers' own properties announce with, by its name.
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (SessionBinding *helper : std::initializer_list<SessionBinding *>{&quote, &attachments, &from, &foot}) {
            helper->setSession(sample.session.get());
            const QMetaObject *type = helper->metaObject();
            // Starting at propertyOffset skips properties inherited from base classes, so only
            // each helper's own properties are watched.
            for (int i = type->propertyOffset(); i < type->propertyCount(); ++i) {
                const QMetaMethod notify = type->property(i).notifySignal();
                const QString name = QString::fromLatin1(type->className()) + u"::"_qs + QString::fromLatin1(notify.name());
                // Two properties sharing one notify signal would give the same name, so only the
                // first gets a spy.
                if (!spies.contains(name))
                    spies.emplace(name, std::make_unique<QSignalSpy>(helper, notify));
            }
        }
        // The change comes after every setSession call, so signals sent while binding are not
        // counted.
        change(*sample.model());
        QStringList heard;
        // std::map walks its keys in sorted order, so a row expecting several names must list them
        // in that order for the comparison to pass.
        for (const auto &[name, spy] : spies) {
            if (!spy->isEmpty())
                heard.append(name);
        }
        QCOMPARE(heard, announced);
    }
};

QTEST_MAIN(tst_SessionBinding)
#include "tst_SessionBinding.moc"
