#pragma once
// The project model in one include: text fields, records, the root and its
// screens, the list operations, creation defaults and the effect and colour
// tables. Each part has its own header; include the part you need where that
// is clearer.
#include "effects_colours.h"
#include "list_ops.h"
#include "records.h"
#include "region_defaults.h"
#include "root.h"
#include "screen_defaults.h"
#include "text_fields.h"
