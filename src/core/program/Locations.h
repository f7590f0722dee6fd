#pragma once

#include <QString>

namespace tiravo {

// Whether the program runs from an installed tree (its templates in the data
// folder of the installation, not beside it) rather than from a build folder.
bool RunsInstalled();

// Where the database and the prints go when no setting names a place: the
// program's own folder when it runs from a build folder that it may write to,
// else the user's application-data folder (~/.local/share/tiravo), made when
// missing.
QString DataFolder();

// The path of a report template ("ticket.rpt", or "/general.rpt" as the report
// kinds name them): beside the program, else in the installation's data folder,
// else in the system's data folders. The path beside the program when none
// holds it, so that a message names the usual place.
QString TemplatePath(const QString& name);

// The page of the documentation that a message names ("postgresql.md"): its
// path in an installation that holds it (PREFIX/share/doc/tiravo), else its
// place in the source folder (docs/postgresql.md).
QString DocPage(const QString& name);

// The template of a print in a language: "ticket_de.rpt" for "ticket.rpt" in
// German where it exists, else the template itself (TemplatePath).
QString TemplatePathFor(const QString& name, const QString& language);

} // namespace tiravo
