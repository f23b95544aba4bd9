autoSize = "none";
html = false;
text = "Last Name:";
visible = true;
minHeight = 0;
minWidth = 0;
