autoSize = "none";
html = false;
text = "Please enter your name";
visible = true;
minHeight = 0;
minWidth = 0;
