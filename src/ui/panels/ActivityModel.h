#pragma once

#include "ActivityItem.h"
#include "KeyedListModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class LabelPrompt;
class MailStore;
class MessageExport;

// The activity card: the log of what the application did on the user's behalf, newest first, and on
// its other face the keyboard shortcuts of the palette's command table. The rows follow the store's log
// while it lives; the face starts on the log each time the card opens.
class ActivityModel : public KeyedListModel<ActivityItem> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool showShortcuts READ showShortcuts NOTIFY faceChanged)
    Q_PROPERTY(QString title READ title NOTIFY faceChanged)
    Q_PROPERTY(QString switchIcon READ switchIcon NOTIFY faceChanged)
    Q_PROPERTY(QString switchTip READ switchTip NOTIFY faceChanged)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY showsClearChanged)
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY faceChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RowIDRole = Qt::UserRole + 1, IconRole, ErrorRole, TitleRole, DetailRole, WhenRole, HasMessageRole };
    Q_ENUM(Role)

    // Dates are phrased in `localeID` (an ICU id) against the store's clock.
    ActivityModel(MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport, QString localeID,
                  QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The badge of an entry's kind, drawn in the error red for errors only.
    static QString icon(ActivityItem::Kind kind);
    // How long before `now` the entry was logged, in words.
    QString when(const ActivityItem &item) const;

    bool showShortcuts() const { return m_showShortcuts; }
    QString title() const;
    QString switchIcon() const;
    QString switchTip() const;
    bool showsClear() const;
    // [{id, icon, title, keys}]: the commands that have a shortcut, in table order, read afresh each time.
    QVariantList shortcuts() const;

    Q_INVOKABLE void toggleFace();
    // Empties the log; nothing asks first and nothing undoes it.
    Q_INVOKABLE void clear();
    // A click on a row: an entry about a message shows it and closes the card, found or not.
    Q_INVOKABLE void choose(int position);
    // Escape.
    Q_INVOKABLE void close();

signals:
    void faceChanged();
    void showsClearChanged();
    void countChanged();

private:
    QString rowID(const ActivityItem &item) const override { return item.id; }
    void storeChanged(int property);
    void setShowShortcuts(bool on);

    MailStore &m_store;
    LabelPrompt &m_labelPrompt;
    MessageExport &m_export;
    QString m_localeID;
    bool m_showShortcuts = false;
};
