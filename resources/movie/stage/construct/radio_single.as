data = "";
groupName = "radioGroup";
label = "Single Selection";
labelPlacement = "right";
selected = false;
