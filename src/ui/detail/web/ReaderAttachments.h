#pragma once

#include "Attachment.h"
#include "MessageBody.h"
#include "ReaderPageMessage.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <optional>

// What the reader does with one listed attachment when the page asks: "att" opens the file in its
// application, "attql" previews it (this platform has no shared preview panel, so the preview is the
// file's application too), "attsave" copies it where the user chooses. A file that could run code when
// opened is handed over only after the user agrees. Saved copies are private to the user (0600) and the
// save dialog proposes the name the store would give the file, never the mail's own.
class ReaderAttachments
{
public:
    enum class Outcome {
        opened,
        saved,
        cancelled, // the user declined the risky file or closed the save dialog
        failed, // the copy could not be written; nothing is left behind
        missing, // no file on this computer: the sample mailbox, or the download has gone
    };

    // Hands a local file to the application the desktop picks for it.
    using Opener = std::function<void(const QUrl &)>;
    // Asked, with the file name, before a risky file is opened; answers true to open it, at once or
    // later (a dialog).
    using Asker = std::function<void(const QString &, std::function<void(bool)>)>;
    // The save dialog: given the proposed name, answers the destination path, or empty when cancelled.
    using SavePicker = std::function<void(const QString &, std::function<void(const QString &)>)>;
    // What became of one request, once the user has answered.
    using Done = std::function<void(Outcome)>;
    // The window's toast: text, icon name, seconds.
    using Toaster = std::function<void(const QString &, const QString &, double)>;

    ReaderAttachments(Opener opener, Asker asker, SavePicker picker, Toaster toaster);

    // For an "att", "attql" or "attsave" message about `body`'s message: false, and nothing done, when
    // its position names no listed attachment.
    bool handle(const MessageBody &body, const ReaderPageMessage &message, Done done = {}) const;
    void handle(const Attachment &attachment, const QString &act, Done done = {}) const;

    // Executables, scripts, desktop entries, installers and documents with macros, judged by the name,
    // the declared type and the file's own bytes: a renamed program is still a program.
    static bool isRisky(const Attachment &attachment);
    // The name the save dialog proposes: a single safe path component.
    static QString proposedName(const Attachment &attachment);
    // Copies `source` to `destination`, readable and writable by the user alone, replacing what is there
    // only once the whole copy is on disk; a failed copy leaves the destination as it was.
    static bool savePrivately(const QString &source, const QString &destination);

private:
    Opener m_opener;
    Asker m_asker;
    SavePicker m_picker;
    Toaster m_toaster;
};
