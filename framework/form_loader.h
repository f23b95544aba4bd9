#pragma once
// Applies a form description to a form: creates each child by its class name, sets the
// properties through the meta-object system, assigns the form's published fields (properties
// named like the objects) and binds event properties to the form's methods by name.

#include "framework/formstream/form_tree.h"

namespace framework {

class TForm;

// Raises EReadError (EClassNotFound for an unknown class) saying which object and property and
// at which byte of the stream.
void loadForm(TForm& form, const formstream::FormObject& description);

} // namespace framework
