#pragma once

#include "SettingsPaneController.h"

#include <QVariantList>

// The Reading and Composing panes' rules: the drop-downs' choices and titles, the translation targets
// (the listed languages, and the stored one when it is not among them), the steppers' bounds and
// labels, and unblocking.
class ReadingController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // [{code, title, detail, flag}]: the listed languages in order, then the stored code when unlisted.
    Q_PROPERTY(QVariantList translationChoices READ translationChoices NOTIFY changed)
    Q_PROPERTY(QString translateTo READ translateTo NOTIFY changed)
    Q_PROPERTY(QStringList blockedSenders READ blockedSenders NOTIFY changed)
    Q_PROPERTY(double composeFontSize READ composeFontSize NOTIFY changed)

public:
    using SettingsPaneController::SettingsPaneController;

    struct Stepper {
        int low;
        int high;
    };
    // The bounds of the steppers by field name; fields without a stepper give none.
    static std::optional<Stepper> stepper(QStringView key);
    Q_INVOKABLE static int stepperLow(const QString &key);
    Q_INVOKABLE static int stepperHigh(const QString &key);
    Q_INVOKABLE static QString stepperLabel(const QString &key, double value);

    Q_INVOKABLE static QString markReadTitle(int policy);
    Q_INVOKABLE static QString undoSendTitle(int seconds);
    Q_INVOKABLE static QString quickReplyTitle(int target);

    QVariantList translationChoices() const;
    QString translateTo() const;
    QStringList blockedSenders() const;
    double composeFontSize() const;

    Q_INVOKABLE void setTranslateTo(const QString &code);
    // Moves the stepped field by `steps`, kept inside its bounds.
    Q_INVOKABLE void step(const QString &key, int steps);
    Q_INVOKABLE void unblock(const QString &entry);
};
