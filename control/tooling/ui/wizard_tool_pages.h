#pragma once
// The ten pages of the tool set-up wizard (added by the wizard itself).

class CWizardTool;

void add_tool_wizard_pages(CWizardTool* sheet);
// Pages 7 to 10 of one more pass (once per pass).
void add_tool_wizard_pass(CWizardTool* sheet, int pass);
