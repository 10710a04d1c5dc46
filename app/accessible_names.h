#pragma once
class TfrmMain;

// Gives every control of the window a name and role a screen reader can announce.
void DescribeForAssistiveTechnology(TfrmMain& window);
