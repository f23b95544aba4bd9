#pragma once
// The text form of a form description, the familiar
//     object Form1: TForm1
//       Caption = 'Flash Sample'
//       object Panel1: TPanel ... end
//     end
// Values: integers, floating-point numbers, strings ('It''s' #13 'more', joined with +),
// identifiers, True and False, nil, sets [a, b], lists ( ... ), binary data { 0A1B ... } and
// collections < item ... end >.

#include "framework/formstream/form_tree.h"

#include <string>
#include <string_view>

namespace framework::formstream {

// Raises EParserError "line L, column C: expected ...". Offsets in the result are byte offsets
// into `text`.
FormObject parseFormText(std::string_view text);

// Prints a form so that parseFormText reads it back to an equal form, with two exceptions the
// text cannot express: strings with characters beyond ASCII read back as wide strings, and
// collection items lose their order numbers.
std::string printFormText(const FormObject& root);

} // namespace framework::formstream
