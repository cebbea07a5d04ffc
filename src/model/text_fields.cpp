/*
 * Bridges narrow_path's templates to the platform's system code page conversions.
 */
#include "text_fields.h"

#include "platform/codepage.h"

bool narrow_path_encode(const QString& text, QByteArray* out) { return plat::toSystem(text, out); }
QString narrow_path_decode(const QByteArray& bytes) { return plat::fromSystemLossy(bytes); }
