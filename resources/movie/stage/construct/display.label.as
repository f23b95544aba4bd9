autoSize = "none";
html = false;
text = "Label";
visible = true;
minHeight = 0;
minWidth = 0;
