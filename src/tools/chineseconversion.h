// Traditional/simplified conversion of a text, one UTF-16 code unit for one: the result has
// exactly the input's length, and each code unit stands where the one it came from stood.
// The mapping is context free (a character with several counterparts always gets the first,
// e.g. 后 always becomes 後); characters without a counterpart, and every code unit of a
// surrogate pair, come back unchanged.
#pragma once

#include <QString>

// To traditional characters.
QString zhuanfan(const QString &text);
// To simplified characters.
QString zhuanjian(const QString &text);
