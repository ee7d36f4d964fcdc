#pragma once
#include <QString>
#include <QStringList>

// Where the books live.
//
// A build stage or an unpacked copy keeps its books beside the executable:
// the program folder is the home when it holds a `data` folder and both can
// be written. An installed program (its folder in /usr/bin, say, with no data
// beside it, or a folder the user cannot write) keeps them per user in
// `<per-user data folder>/lanxu` instead, filled on its first start from the
// installation's shared data: `<executable folder>/../share/lanxu` when it
// exists, else the program folder itself when that has data. `--home DIR`
// wins over both and is used as it is.
struct ProgramHome {
    QString path; // with a trailing '/'
    QString seedFrom; // folder the home is filled from; empty: nothing to fill
};

// `homeOption`: the folder after --home, empty without it. `perUserBase`:
// the user's data folder ($XDG_DATA_HOME, by default ~/.local/share).
ProgramHome ChooseProgramHome(const QString& homeOption, const QString& programDir, const QString& perUserBase);

// The same for this run: --home from `arguments` (the program's command
// line), the executable's folder and the user's data folder.
ProgramHome ChooseProgramHome(const QStringList& arguments);

// Makes the home ready: creates it with data/, Reports/, GridDB/ and Backup/,
// and copies in every file of `seedFrom` that the home lacks. A file already
// in the home is never replaced, so a newer installation adds templates but
// leaves the user's books, settings and edited templates alone. data/ is
// copied only while the home has none, as one step: books the user deleted
// do not come back, and a copy cut short leaves no half set of books.
// False with the reason when a folder cannot be made or a file copied.
bool PrepareProgramHome(const ProgramHome& home, QString* error);
