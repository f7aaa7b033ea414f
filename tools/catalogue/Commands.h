// The functions of tabrix-tool's commands, by kind; the command table
// (CommandTable.cpp) names each with its command line and texts. Each gets
// its command line read and checked against its entry, runs with the file
// handler started and message boxes on standard error (unless its entry says
// otherwise) and returns the exit status.
#pragma once

namespace tool {

class Invocation;

// ReadingCommands.cpp: what a catalogue holds.
int Info(const Invocation& line);
int Articles(const Invocation& line);
int Keywords(const Invocation& line);
int Locations(const Invocation& line);
int Runs(const Invocation& line);
int Search(const Invocation& line);

// QueryCommands.cpp: the query language and saved searches.
int Query(const Invocation& line);

// WritingCommands.cpp: making a catalogue, adding and deleting articles.
int Create(const Invocation& line);
int Add(const Invocation& line);
int Delete(const Invocation& line);

// ExchangeCommands.cpp: the exchange files and bibliographies, merging
// another catalogue, the HTML pages.
int Import(const Invocation& line);
int Export(const Invocation& line);
int Merge(const Invocation& line);
int ExportHtmlPages(const Invocation& line);

// MaintenanceCommands.cpp: checking and repairing catalogues, keeping their
// keywords and locations tidy.
int Check(const Invocation& line);
int Repair(const Invocation& line);
int RenameKeyword(const Invocation& line);
int MergeKeywords(const Invocation& line);
int DeleteKeyword(const Invocation& line);
int RenameLocation(const Invocation& line);
int Duplicates(const Invocation& line);

// PrintingCommands.cpp: a window's list on paper or in a PDF.
int Print(const Invocation& line);

}  // namespace tool
