#pragma once

class MailStore;

// The toast of an undo that finds nothing to take back, whoever asked for the undo.
void showNothingToUndo(MailStore &store);
