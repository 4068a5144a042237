/*
 * Orders an account's folders for the sidebar. `listed` takes the first folder of each standard
 * role in a fixed order. It then appends the custom ("other" role) folders, sorted by a key built
 * once per folder. `pathBefore` exposes the same key comparison for other callers.
 */
#include "SidebarFolders.h"

#include <algorithm>
#include <array>

namespace SidebarFolders {

namespace {

QList<uint> sortKey(const QString &path)
{
    // Lower-cases, composes to NFC and compares UCS-4 code points, so a decomposed "é" and a
    // composed one give the same key.
    return path.toLower().normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

bool pathBefore(const QString &a, const QString &b)
{
    const QList<uint> left = sortKey(a);
    const QList<uint> right = sortKey(b);
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QList<Folder> listed(const QList<Folder> &folders)
{
    static constexpr std::array roles{FolderRole::inbox, FolderRole::sent,  FolderRole::drafts,
                                      FolderRole::archive, FolderRole::spam, FolderRole::trash};
    QList<Folder> result;
    for (FolderRole role : roles) {
        // Only the first folder of a role counts; later folders with the same role are left out.
        const auto first = std::find_if(folders.begin(), folders.end(), [&](const Folder &f) { return f.role == role; });
        if (first != folders.end())
            result.append(*first);
    }
    // Each key is built once per folder rather than at every comparison; the pointers point into
    // `folders`.
    QList<std::pair<QList<uint>, const Folder *>> custom;
    for (const Folder &folder : folders) {
        if (folder.role == FolderRole::other)
            custom.append({sortKey(folder.path), &folder});
    }
    // Stable, so paths with equal keys keep their input order.
    std::stable_sort(custom.begin(), custom.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end());
    });
    for (const auto &entry : custom)
        result.append(*entry.second);
    return result;
}

} // namespace SidebarFolders
