#include "ComposerAttachments.h"
#include "SampleComposer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The attach panel's hand-over and the strip's chips on the sample mailbox.
class tst_ComposerAttachments : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<SampleComposer> m_sample;
    std::unique_ptr<ComposerAttachments> m_attachments;

    std::shared_ptr<ComposerModel> model() const { return m_sample->model(); }
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_root.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return QUrl::fromLocalFile(path);
    }
    QStringList names() const
    {
        QStringList names;
        for (const QVariant &chip : m_attachments->chips())
            names.append(chip.toMap().value(u"name"_qs).toString());
        return names;
    }

private slots:
    void init()
    {
        m_sample = std::make_unique<SampleComposer>(m_root.path() + u"/root"_qs);
        QVERIFY(m_sample->session);
        m_attachments = std::make_unique<ComposerAttachments>();
        m_attachments->setSession(m_sample->session.get());
    }
    void cleanup()
    {
        m_attachments.reset();
        m_sample.reset();
    }

    // Three chosen items of which one cannot be copied (gone since it was chosen): two chips, in
    // the panel's order; a choice of nothing (a cancelled panel) changes nothing.
    void panelOrder()
    {
        const QList<QUrl> chosen{file(u"zeta.txt"_qs, "z"), QUrl::fromLocalFile(m_root.filePath(u"gone.pdf"_qs)),
                                 file(u"alpha.pdf"_qs, QByteArray(2048, 'a'))};
        m_attachments->attach({});
        QVERIFY(model()->attachments().isEmpty());
        m_attachments->attach(chosen);
        QTRY_VERIFY(!model()->staging());
        QCOMPARE(names(), (QStringList{u"zeta.txt"_qs, u"alpha.pdf"_qs}));
        const QVariantMap second = m_attachments->chips().at(1).toMap();
        QCOMPARE(second.value(u"icon"_qs).toString(), u"pdf-01"_qs);
        QCOMPARE(second.value(u"size"_qs).toString(), ComposerAttachments::sizeText(2048));
    }

    // A chip's cross takes every attachment with its id (a forward may carry one twice).
    void removeTakesEveryCopy()
    {
        Attachment twice;
        twice.filename = u"agenda.txt"_qs;
        Attachment other;
        other.filename = u"notes.txt"_qs;
        model()->setAttachments({twice, other, twice});
        QCOMPARE(names(), (QStringList{u"agenda.txt"_qs, u"notes.txt"_qs, u"agenda.txt"_qs}));
        m_attachments->remove(twice.id);
        QCOMPARE(names(), QStringList{u"notes.txt"_qs});
        m_attachments->remove(other.id);
        QVERIFY(m_attachments->chips().isEmpty());
    }
};

QTEST_MAIN(tst_ComposerAttachments)
#include "tst_ComposerAttachments.moc"
