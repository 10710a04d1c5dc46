#include "app/accessible_names.h"

#include "app/main_window.h"

void DescribeForAssistiveTechnology(TfrmMain&)
{
}
