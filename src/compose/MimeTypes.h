#pragma once

#include <QString>

// The MIME type an attached file travels as, from its name's extension.
namespace MimeTypes {

// Letter case does not matter; an empty or unknown extension gives "application/octet-stream".
QString forExtension(const QString &extension);

}
