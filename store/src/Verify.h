// Consistency check of a catalogue, behind Catalogue::verify and
// Catalogue::VerifyFile: the file structure (tabrixdb::CheckFile) and the
// invariants that the record operations keep (see RecordOps.cpp):
// every article's index entries, every index entry's article, the keyword and
// location counts recounted from the articles, their name and usage entries,
// and "NumRecs" of each data file. Shows no message boxes.
#pragma once

#include <string>
#include <vector>

namespace store {

// Checks the open catalogue at nBaseFile. One line per problem; empty when
// the catalogue is sound. Walks every index, so it moves each index's
// current entry (GetNextRecord and GetPreviousRecord step from there).
std::vector<std::string> VerifyCatalogue(int nBaseFile);

// Checks the catalogue file at `path`, which must not be open: first its file
// structure, then (if that is sound) opens it for reading only under
// nBaseFile, checks it with VerifyCatalogue and closes it again. A change
// that a crash left unfinished is undone first. A file that was not closed
// properly is named so in the first lines, and checked all the same. The
// handler must be initialised and nBaseFile .. nBaseFile + 11 free.
std::vector<std::string> VerifyCatalogueFile(const std::string& path, int nBaseFile = 0);

}  // namespace store
