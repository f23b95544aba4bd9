#pragma once
// The two views swfdump prints of a movie: a readable listing and one JSON object.

#include "swf/movie.h"

#include <ostream>

namespace swfdump {

void writeJson(std::ostream& out, const swf::Movie& movie);
void writeListing(std::ostream& out, const swf::Movie& movie);

} // namespace swfdump
