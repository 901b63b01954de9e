#pragma once
// What the CGATS parser targets check of an accepted text: its counts hold
// no more cells than the input could carry, and every caller's walk over
// them (each set, each column) stays inside the table.
#include "FuzzSupport.h"

#include "charts/ISO12642_Parser.h"

namespace fuzz {

inline void walkAcceptedTable(const ISO12642_Parser& parser, size_t inputSize)
{
    const int sets = parser.numberOfSets();
    const int fields = parser.numberOfFields();
    require(sets >= 0 && fields >= 0, "negative counts accepted");
    // Each value takes at least one byte of the input.
    require(qint64(sets) * fields <= qint64(inputSize), "more cells than input bytes");
    const QStringList columns = parser.columnsInOrder();
    for (int row = 0; row < sets; ++row) {
        for (int column = 0; column < fields; ++column)
            parser.value(row, column);
        for (const QString& name : columns)
            parser.namedValue(row, name);
    }
}

} // namespace fuzz
