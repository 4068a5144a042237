/*
 * Lists one folder's entries for the attach panel, with a chosen flag per row kept in m_chosen,
 * which open always sizes to match m_entries. Navigating (start, open, up, enter) resets the model
 * and clears the choice. press and its keyboard wrappers replace, toggle or extend the choice
 * around an anchor row, and take turns the choice into local file URLs. The folder last attached
 * from lives in a process-wide Memory shared by every browser: it is read and written through
 * callbacks when setMemory has set them, and otherwise kept in memory for the run.
 */
#include "AttachBrowser.h"

#include "ComposerAttachments.h"

#include <QDir>

#include <algorithm>

namespace {

// One instance serves all browsers; either callback may be empty.
struct Memory {
    std::function<QString()> read;
    std::function<void(const QString &)> write;
    // Without a place of the application's, the folder is kept for this run.
    QString thisRun;
};

Memory &memory()
{
    // A function-local static, made on first use.
    static Memory kept;
    return kept;
}

} // namespace

AttachBrowser::AttachBrowser(QObject *parent) : QAbstractListModel(parent) {}

// A static setter, so it affects every browser. Empty functions make start fall back to thisRun,
// and make take write only thisRun.
void AttachBrowser::setMemory(std::function<QString()> read, std::function<void(const QString &)> write)
{
    memory().read = std::move(read);
    memory().write = std::move(write);
}

QString AttachBrowser::title() const
{
    // The root's dirName is empty, so the path itself (for example "/") becomes the title.
    const QString name = QDir(m_folder).dirName();
    return name.isEmpty() ? m_folder : name;
}

bool AttachBrowser::canGoUp() const
{
    return !QDir(m_folder).isRoot();
}

int AttachBrowser::chosenCount() const
{
    // Counts the true flags.
    return int(m_chosen.count(true));
}

void AttachBrowser::start()
{
    // A set read callback takes precedence over thisRun even when it returns empty, and an empty
    // result means the home folder.
    const QString remembered = memory().read ? memory().read() : memory().thisRun;
    // A remembered folder that no longer exists also falls back to the home folder.
    open(!remembered.isEmpty() && QDir(remembered).exists() ? remembered : QDir::homePath());
}

void AttachBrowser::open(const QString &folder)
{
    QDir dir(folder);
    // For a missing folder nothing changes: the old folder, entries and choice stay.
    if (!dir.exists())
        return;
    beginResetModel();
    m_folder = dir.absolutePath();
    // Without QDir::Hidden, hidden entries are left out; folders come first, then names compared
    // case-insensitively.
    m_entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    // Every flag starts false, one per entry, so row indices match m_entries.
    m_chosen = QList<bool>(m_entries.size(), false);
    m_anchor = -1;
    endResetModel();
    emit folderChanged();
    // Set after the reset so the keyboard starts on the first row, or -1 when the folder is empty.
    setCurrent(m_entries.isEmpty() ? -1 : 0);
    emit chosenChanged();
}

void AttachBrowser::up()
{
    if (!canGoUp())
        return;
    // Kept before open replaces m_folder, so the child folder can be found again below.
    const QString left = m_folder;
    QDir parent(m_folder);
    parent.cdUp();
    open(parent.absolutePath());
    // The keyboard stays on the folder it came out of.
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        // open has already put the current row on 0; this moves it to the folder just left,
        // matched by absolute path.
        if (m_entries.at(row).absoluteFilePath() == left)
            setCurrent(int(row));
    }
}

bool AttachBrowser::enter(int row)
{
    // Files and out-of-range rows are refused without opening anything.
    if (row < 0 || row >= m_entries.size() || !m_entries.at(row).isDir())
        return false;
    open(m_entries.at(row).absoluteFilePath());
    return true;
}

void AttachBrowser::press(int row, int modifiers)
{
    if (row < 0 || row >= m_entries.size())
        return;
    if (modifiers & Qt::ShiftModifier) {
        // The anchor stays put, so repeated Shift presses extend from the same start. Example:
        // with the anchor at 2, Shift on row 5 chooses rows 2 to 5 and clears all the others. With
        // no anchor, only the row itself is chosen.
        chooseRun(m_anchor < 0 ? row : m_anchor, row);
    } else if (modifiers & Qt::ControlModifier) {
        // Ctrl flips just this row, keeps every other flag, and makes this row the new anchor.
        m_chosen[row] = !m_chosen.at(row);
        m_anchor = row;
        emit dataChanged(index(row), index(row), {chosenRole});
    } else {
        chooseOnly(row);
    }
    setCurrent(row);
    // Sent after every press, even when no flag changed.
    emit chosenChanged();
}

void AttachBrowser::move(int step, int modifiers)
{
    if (m_entries.isEmpty())
        return;
    // Example: with 5 entries and the current row 4, a step of 1 stays on 4. With the current row
    // -1, a step of 1 lands on 0.
    const int row = std::clamp(m_current + step, 0, int(m_entries.size()) - 1);
    // Only Shift is passed on, so an arrow with Ctrl held acts as a plain press and chooses a
    // single row.
    press(row, modifiers & Qt::ShiftModifier);
}

void AttachBrowser::toggleCurrent()
{
    // Space behaves as a Ctrl press on the current row.
    press(m_current, Qt::ControlModifier);
}

void AttachBrowser::chooseAll()
{
    if (m_entries.isEmpty())
        return;
    // Every row is chosen, but the anchor is left where it was.
    chooseRun(0, int(m_entries.size()) - 1);
    emit chosenChanged();
}

QList<QUrl> AttachBrowser::take()
{
    QList<QUrl> urls;
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_chosen.at(row))
            urls.append(QUrl::fromLocalFile(m_entries.at(row).absoluteFilePath()));
    }
    // With nothing chosen, the current row alone is taken, whether it is a file or a folder.
    if (urls.isEmpty() && m_current >= 0)
        urls.append(QUrl::fromLocalFile(m_entries.at(m_current).absoluteFilePath()));
    // The folder is remembered only when something is actually taken, both through the callback
    // and for this run.
    if (!urls.isEmpty()) {
        if (memory().write)
            memory().write(m_folder);
        memory().thisRun = m_folder;
    }
    return urls;
}

int AttachBrowser::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AttachBrowser::data(const QModelIndex &index, int role) const
{
    // Checks that the index belongs to this model and that its row is in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QFileInfo &entry = m_entries.at(index.row());
    switch (role) {
    case nameRole:
        return entry.fileName();
    case isFolderRole:
        return entry.isDir();
    case sizeRole:
        // The size as the attached file's chip will show it.
        return entry.isDir() ? QString() : ComposerAttachments::sizeText(entry.size());
    case iconRole:
        return entry.isDir() ? u"folder-01"_qs : u"file-02"_qs;
    case chosenRole:
        return m_chosen.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> AttachBrowser::roleNames() const
{
    return {{nameRole, "name"}, {isFolderRole, "isFolder"}, {sizeRole, "size"}, {iconRole, "icon"}, {chosenRole, "chosen"}};
}

void AttachBrowser::setCurrent(int row)
{
    // No signal is sent when the row is unchanged.
    if (m_current == row)
        return;
    m_current = row;
    emit currentChanged();
}

void AttachBrowser::chooseOnly(int row)
{
    chooseRun(row, row);
    // The anchor is set here, after the run, so a later Shift press starts from this row.
    m_anchor = row;
}

void AttachBrowser::chooseRun(int from, int to)
{
    // from may be greater than to: minmax orders them.
    const auto [low, high] = std::minmax(from, to);
    // Walks every row, clearing those outside the run, and signals only the rows whose flag
    // actually changed.
    for (qsizetype row = 0; row < m_chosen.size(); ++row) {
        const bool chosen = row >= low && row <= high;
        if (m_chosen.at(row) != chosen) {
            m_chosen[row] = chosen;
            emit dataChanged(index(int(row)), index(int(row)), {chosenRole});
        }
    }
}
