/*
 * Finds a control by id with a linear scan; the first match wins.
 */
#include "app/dialog_schema.h"

const DlgControl* FindControl(std::span<const DlgControl> table, int nId) {
    for (const DlgControl& c : table)
        if (c.nId == nId) return &c;
    return nullptr;
}
