autoSize = "none";
html = false;
text = "Please choose an item:";
visible = true;
minHeight = 0;
minWidth = 0;
