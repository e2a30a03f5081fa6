// The save dialog's name follows its filter: picking "Save as Plain Text"
// turns "....html" into "....txt" and back (the toolkit leaves the name as
// it is). A name the player gave another extension stays.
#pragma once

class wxFileDialog;

// Before the dialog is shown.
void pelk_name_follows_filter(wxFileDialog& dialog);
