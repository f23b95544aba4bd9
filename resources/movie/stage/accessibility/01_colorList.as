colorList._accProps = new Object();
colorList._accProps.name = "List of Colors";
colorList._accProps.description = "Please pick your favorite color.";
