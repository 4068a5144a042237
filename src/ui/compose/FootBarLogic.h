#pragma once

#include "SessionBinding.h"
#include "Template.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The composer's foot bar over its model: the assistant's prompt, its note and working state, the
// reminder checkbox, and the signature and template menus, whose rows are built when they open.
class FootBarLogic : public SessionBinding {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString aiPrompt READ aiPrompt WRITE setAIPrompt NOTIFY aiPromptChanged)
    Q_PROPERTY(bool aiWorking READ aiWorking NOTIFY aiWorkingChanged)
    // Empty for none.
    Q_PROPERTY(QString aiGuidance READ aiGuidance NOTIFY aiGuidanceChanged)
    Q_PROPERTY(bool remindIfNoReply READ remindIfNoReply WRITE setRemindIfNoReply NOTIFY remindIfNoReplyChanged)
    // A new message asks for a draft; a reply asks for one or, once it holds the user's own text,
    // how to revise it.
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY placeholderChanged)

public:
    explicit FootBarLogic(QObject *parent = nullptr);

    const QString &aiPrompt() const { return m_aiPrompt; }
    void setAIPrompt(const QString &prompt);
    bool aiWorking() const { return m_aiWorking; }
    const QString &aiGuidance() const { return m_aiGuidance; }
    bool remindIfNoReply() const { return m_remindIfNoReply; }
    void setRemindIfNoReply(bool remind);
    // Read from the body as it is now: typing in the body announces nothing.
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
    void aiPromptChanged();
    void aiWorkingChanged();
    void aiGuidanceChanged();
    void remindIfNoReplyChanged();
    void placeholderChanged();

private:
    void refresh() override;

    QString m_aiPrompt;
    bool m_aiWorking = false;
    QString m_aiGuidance;
    bool m_remindIfNoReply = false;
    QString m_placeholder;
    // The signature ids of the rows (none for "None"), and the templates, as the menus showed them.
    QList<std::optional<QString>> m_signatureRows;
    QList<Template> m_templateRows;
};
