// Reads a form description into a form under construction: creates each object by class
// name, sets its stored properties, and binds the form's published fields and handlers by
// name. Any name it does not know, a malformed line, a second object of one name, or a
// published field left without its object is an EReadError naming the line.
#pragma once

#include "Published.h"
#include "text/AnsiString.h"

class TForm;

// Reads the description stored in the program's resources under `published.className`;
// EResNotFound ("Resource TForm1 not found") when there is none.
void readForm(TForm& form, const Published& published);

// Reads `text` as the description; for tests of the reader.
void readFormText(TForm& form, const Published& published, const AnsiString& text);
