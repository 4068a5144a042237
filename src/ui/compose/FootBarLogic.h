#pragma once

#include "ComposerSession.h"
#include "Template.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The composer's foot bar over its model: the assistant's prompt, its note and working state, the
// reminder checkbox, and the signature and template menus, whose rows are built when they open.
class FootBarLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(QString aiPrompt READ aiPrompt WRITE setAIPrompt NOTIFY changed)
    Q_PROPERTY(bool aiWorking READ aiWorking NOTIFY changed)
    // Empty for none.
    Q_PROPERTY(QString aiGuidance READ aiGuidance NOTIFY changed)
    Q_PROPERTY(bool remindIfNoReply READ remindIfNoReply WRITE setRemindIfNoReply NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)

public:
    explicit FootBarLogic(QObject *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);

    QString aiPrompt() const;
    void setAIPrompt(const QString &prompt);
    bool aiWorking() const;
    QString aiGuidance() const;
    bool remindIfNoReply() const;
    void setRemindIfNoReply(bool remind);
    // A new message asks for a draft; a reply asks for one or, once it holds the user's own text,
    // how to revise it.
    QString placeholder() const;

    // Return in the prompt field.
    Q_INVOKABLE void runAI();
    Q_INVOKABLE void fixGrammar();

    // The menus' rows as maps in DropItemScript's form; `choose…` runs the row of that index as
    // the menu last built it.
    Q_INVOKABLE QVariantList signatureRows();
    Q_INVOKABLE void chooseSignature(int index);
    Q_INVOKABLE QVariantList templateRows();
    Q_INVOKABLE void chooseTemplate(int index);

signals:
    void changed();

private:
    std::shared_ptr<ComposerModel> model() const;

    QPointer<ComposerSession> m_session;
    // The signature ids of the rows (none for "None"), and the templates, as the menus showed them.
    QList<std::optional<QString>> m_signatureRows;
    QList<Template> m_templateRows;
};
