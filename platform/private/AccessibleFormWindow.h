// What assistive technology reads of a form window: a frame named by its caption, whose client
// area is a plain pane.
#pragma once

void InstallAccessibleFormWindow();
