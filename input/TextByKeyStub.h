// Stand-in for the 2D text functions' lookup of a localised text by key, until those functions are
// built: walks the dotted key from the script globals and reads the "text" field of the table it
// reaches. The real lookup replaces this file.
#pragma once

// "" (and found false) when the path breaks or the table has no text; a number is converted. The
// text belongs to the script state: use it at once. found may be null.
const char* getTextByKeyStub(const char* key, bool* found);
