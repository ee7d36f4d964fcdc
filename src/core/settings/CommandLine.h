#pragma once
#include <QString>
#include <QStringList>

class QCommandLineParser;

// The program's command line: one table of options serves --help, the
// start-up and the headless jobs.
void AddProgramOptions(QCommandLineParser& parser);

// Prints the help or the version when the command line asks for one and
// returns 0; -1 otherwise (the program then starts). Needs no display: call
// before any application object exists.
int RunInfoCommandLine(int argc, char** argv);

// The folder given with --home DIR (or --home=DIR); empty without one.
QString HomeOption(const QStringList& arguments);
