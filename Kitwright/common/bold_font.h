#pragma once
// The bold face of the interface font, for headings of the utilities' pages.

class QFont;

// Made on first use, kept until the program ends.
const QFont& get_bold_gui_font();
