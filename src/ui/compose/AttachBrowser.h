#pragma once

#include <QAbstractListModel>
#include <QFileInfoList>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The attach panel's folder: its folders and then its files by name, hidden ones left out, and which
// of them are chosen. A click chooses one entry, Ctrl+click adds or takes one away, Shift+click (and
// Shift with the arrows) chooses the run from the last plain choice. Files and folders may be chosen
// together; a chosen folder is attached as an archive. The folder last attached from is remembered
// where the application keeps it, else for this run.
class AttachBrowser : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    // The folder's own name ("/" for the root).
    Q_PROPERTY(QString title READ title NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    // The row the keyboard is on; -1 in an empty folder.
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)

public:
    enum Role { nameRole = Qt::UserRole + 1, isFolderRole, sizeRole, iconRole, chosenRole };

    explicit AttachBrowser(QObject *parent = nullptr);

    // Where the folder is kept between runs: read at each opening, written at each attach.
    static void setMemory(std::function<QString()> read, std::function<void(const QString &)> write);

    const QString &folder() const { return m_folder; }
    QString title() const;
    bool canGoUp() const;
    int current() const { return m_current; }
    int chosenCount() const;

    // Opens the remembered folder, else the home folder.
    Q_INVOKABLE void start();
    Q_INVOKABLE void open(const QString &folder);
    Q_INVOKABLE void up();
    // A folder's row opens it; true when it did.
    Q_INVOKABLE bool enter(int row);
    // A click with these keyboard modifiers.
    Q_INVOKABLE void press(int row, int modifiers);
    // Up or Down (`step` -1 or 1), extending the choice with Shift.
    Q_INVOKABLE void move(int step, int modifiers);
    // Space: adds the current row to the choice or takes it away.
    Q_INVOKABLE void toggleCurrent();
    Q_INVOKABLE void chooseAll();
    // The chosen entries in the folder's order, else the current one; remembers the folder.
    Q_INVOKABLE QList<QUrl> take();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void folderChanged();
    void currentChanged();
    void chosenChanged();

private:
    void setCurrent(int row);
    void chooseOnly(int row);
    void chooseRun(int from, int to);

    QString m_folder;
    QFileInfoList m_entries;
    QList<bool> m_chosen;
    int m_current = -1;
    // Where Shift runs start: the last plain or Ctrl choice.
    int m_anchor = -1;
};
