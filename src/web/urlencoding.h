// The encoding of a search text in the query of a website's search page.
#pragma once

#include <QString>

// Letters, digits and the marks ! $ ' ( ) * - . @ _ stay as they are; a space becomes "+";
// every other character below 128 becomes "%" and two upper-case hexadecimal digits; every
// character from 128 up becomes its UTF-8 bytes (four for a character beyond the Basic
// Multilingual Plane), each written the same way.
QString encodeSearchText(const QString &text);
