"""The pieces of mivo-dos, one module per concern."""
