#pragma once

#include <ostream>
#include <string>

namespace slotsim {

// The level's pay-table texts "PayTable.json" checked against its "LevelConfig.json" as the
// pay-table screen reads them: texts that are not JSON objects, keys of the wrong kind, win lines
// and examples that do not fit the reels. Every problem is printed with the file, the key and
// the value; the screen leaves such parts out, so they are warnings, except a file that cannot
// be read at all. A folder without the file is a definition only (as simulations use): nothing
// is said. Returns the number of errors.
int checkPayTable(const std::string& levelDir, std::ostream& out);

}  // namespace slotsim
