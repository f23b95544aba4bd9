autoSize = "none";
html = false;
text = "First Name:";
visible = true;
minHeight = 0;
minWidth = 0;
