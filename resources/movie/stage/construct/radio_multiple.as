data = "";
groupName = "radioGroup";
label = "Multiple Selection";
labelPlacement = "right";
selected = false;
